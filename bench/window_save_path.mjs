// The save path and opening in the real window, the 3-million-character book
// against the one-chapter book (its first chapter) in the same run:
//   - opening: the page loaded with the library it keeps after a session in
//     the book (the outline, without the texts), from the start of the page
//     until the chapter and the book's word count are shown (the reload of
//     the active project: load_project and the drawing), once the program
//     has finished starting;
//   - key to paint: from each key's event to the frame after it;
//   - 20 s of steady typing (bursts of keys with pauses that let the
//     autosave run): the longest stall of the page in the pauses (a 10 ms
//     heartbeat) and the longest gap between two keys of a burst (keys held
//     up before they reach the page, in the window or the web process);
//   - one edited chapter saved: from the last key to "✓ 已保存至物理文件"
//     (the first save after opening, which writes the whole folder, apart);
//   - switching chapter: a click on another chapter's row until its text is
//     shown and drawn, for several chapters in turn (the first one right
//     after the typing).
// Medians over the rounds; the books take turns so both see the same load.
//
//   e2e/with-desktop node bench/window_save_path.mjs BUILD_DIR
//
// SAVE_PATH_ROUNDS sets the rounds (3); SAVE_PATH_ONLY=open measures only
// opening and switching, without the typing and the saves.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { join, resolve } from "node:path";
import { Driver, waitFor } from "../e2e/desktop/webdriver.mjs";

const build = resolve(process.argv[2] ?? "build");
const BIN = join(build, "quillora");
const GEN = join(build, "bench/gen_large_project");
const ROUNDS = Number(process.env.SAVE_PATH_ROUNDS ?? 3);
const OPEN_ONLY = process.env.SAVE_PATH_ONLY === "open";
const STEADY_MS = 20000;
const SWITCHES = 5;
const SETTLE_MS = 3000;

const work = mkdtempSync("/tmp/quillora-save-path.");
const books = {
  small: { dir: join(work, "one-chapter"), args: ["--volumes", "1", "--units-per-volume", "1", "--chapters-per-unit", "1", "--notes", "0", "--entities", "0"] },
  big: { dir: join(work, "full"), args: [] },
};
for (const book of Object.values(books)) execFileSync(GEN, ["--out", book.dir, ...book.args], { stdio: "ignore" });
// The library entry the page keeps of a folder project after a session in
// it: the outline and the records, without the texts and snapshots that the
// folder holds.
function storedEntryOf(dir) {
  const state = JSON.parse(readFileSync(join(dir, "project.json"), "utf8"));
  return {
    ...state,
    documents: state.documents.map((doc) => ({ ...doc, content: "" })),
    snapshots: [],
    textsInFolder: true,
    dirPath: dir,
  };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function open(book) {
  const home = mkdtempSync(join(work, "home."));
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, ".local/share"), XDG_CONFIG_HOME: join(home, ".config") };
  mkdirSync(env.XDG_DATA_HOME, { recursive: true });
  mkdirSync(env.XDG_CONFIG_HOME, { recursive: true });
  const driver = await Driver.start({ env });
  await driver.newSessionOnceFree(BIN);
  await driver.cmd("POST", "/timeouts", { script: 120000 });
  await waitFor(() => driver.run(() => document.querySelector(".app-shell") !== null), { what: "the workspace" });
  await driver.run(
    (root, entry) => {
      localStorage.setItem("scrivetaidwel.data.root", root);
      localStorage.setItem("scrivetaidwel.data.root.confirmed", "true");
      localStorage.setItem("scrivetaidwel.onboarding.completed", "true");
      const project = JSON.parse(entry);
      localStorage.setItem("scrivetaidwel.mvp.library", JSON.stringify({ activeProjectId: project.id, projects: [project] }));
    },
    work,
    JSON.stringify(storedEntryOf(book.dir)),
  );
  // The program's own start (the first page, the accessibility bus) is left
  // to finish first: a reload asked for meanwhile waits for it, and that wait
  // is no part of opening a book.
  await new Promise((go) => setTimeout(go, SETTLE_MS));
  await driver.cmd("POST", "/refresh", {});
  // From the start of the page until the chapter and the book's count are drawn.
  const opened = await driver.runAsync(
    () =>
      new Promise((done) => {
        const shown = () => {
          const text = document.querySelector(".editor-pane .ProseMirror")?.textContent ?? "";
          const total = /项目累计 ([\d,，]+) 字/.exec(document.querySelector(".today-words")?.textContent ?? "");
          return text.length > 1000 && total && Number(total[1].replace(/\D/g, "")) > 1000;
        };
        const poll = () => (shown() ? requestAnimationFrame(() => done(performance.now())) : setTimeout(poll, 5));
        poll();
      }),
  );
  const editor = Object.values(await driver.cmd("POST", "/element", { using: "css selector", value: ".editor-pane .ProseMirror" }))[0];
  await driver.cmd("POST", `/element/${editor}/click`, {});
  await driver.run(() => document.querySelector(".editor-pane .ProseMirror").editor.commands.focus("end"));
  return { driver, editor, opened };
}

// Listens to keys and the page's heartbeat from now on.
const listen = (driver) =>
  driver.run(() => {
    const probe = { keys: [], paints: [], last: performance.now(), stall: 0, on: true, storage: 0 };
    window.__probe = probe;
    document.addEventListener("keydown", (event) => probe.keys.push(event.timeStamp), true);
    // What writing local storage costs the page, for the record.
    const stringify = JSON.stringify;
    probe.slowStringify = [];
    JSON.stringify = function (...args) {
      const t0 = performance.now();
      try {
        return stringify.apply(this, args);
      } finally {
        const took = performance.now() - t0;
        if (took > 30) probe.slowStringify.push(Math.round(took));
      }
    };
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (...args) {
      const t0 = performance.now();
      try {
        return setItem.apply(this, args);
      } finally {
        probe.storage = Math.max(probe.storage, performance.now() - t0);
      }
    };
    const beat = () => {
      const now = performance.now();
      probe.stall = Math.max(probe.stall, now - probe.last);
      probe.last = now;
      if (probe.on) setTimeout(beat, 10);
    };
    setTimeout(beat, 10);
  });

const saveState = (driver) => driver.run(() => document.querySelector("[data-testid=save-state]")?.className ?? "");

// Single keys, each from its event to the frame after it, the next one once
// that frame is drawn.
async function keysToPaint({ driver, editor }, count) {
  const paints = [];
  for (let i = 0; i < count; i++) {
    await driver.run(() => {
      document.addEventListener(
        "keydown",
        (event) => requestAnimationFrame(() => setTimeout(() => (window.__probe.paint = performance.now() - event.timeStamp), 0)),
        { capture: true, once: true },
      );
      window.__probe.paint = null;
    });
    await driver.cmd("POST", `/element/${editor}/value`, { text: "字" });
    paints.push(await waitFor(() => driver.run(() => window.__probe.paint), { what: "the frame after a key", interval: 5 }));
    await new Promise((go) => setTimeout(go, 50));
  }
  return median(paints);
}

// Types `text`, then measures from its last key until the save is shown done.
async function typeAndSave({ driver, editor }, text) {
  await driver.cmd("POST", `/element/${editor}/value`, { text });
  return driver.runAsync(
    () =>
      new Promise((done) => {
        const lastKey = window.__probe.keys.at(-1);
        const poll = () => {
          const state = document.querySelector("[data-testid=save-state]");
          if (state?.className.includes("save-state-saved")) done(performance.now() - lastKey);
          else if (state?.className.includes("save-state-error")) done(-1);
          else setTimeout(poll, 5);
        };
        poll();
      }),
  );
}

// Bursts of keys with pauses longer than the autosave's 500 ms, for `ms`:
// the longest stall of the page in the pauses (where the saves run; a
// burst's own keys keep the page busy by themselves), and the longest gap
// between two keys of a burst (keys held up before they reach the page).
async function steadyTyping({ driver, editor }, ms) {
  const end = Date.now() + ms;
  let burstGap = 0;
  let stall = 0;
  while (Date.now() < end) {
    const from = await driver.run(() => window.__probe.keys.length);
    await driver.cmd("POST", `/element/${editor}/value`, { text: "春风又绿江南岸明月何时照我还" });
    burstGap = Math.max(
      burstGap,
      await driver.run((i) => {
        const keys = window.__probe.keys.slice(i);
        let gap = 0;
        for (let k = 1; k < keys.length; k++) gap = Math.max(gap, keys[k] - keys[k - 1]);
        window.__probe.stall = 0;
        window.__probe.last = performance.now();
        return gap;
      }, from),
    );
    await new Promise((go) => setTimeout(go, 700));
    stall = Math.max(stall, await driver.run(() => window.__probe.stall));
  }
  return { stall, burstGap };
}

// Chapters in the middle of the book, each a few rows after the last.
async function switchChapters({ driver }) {
  const times = [];
  for (let i = 0; i < SWITCHES; i++) {
    times.push(await switchChapter(driver, i));
    await new Promise((go) => setTimeout(go, 300));
  }
  return times;
}

async function switchChapter(driver, step) {
  return driver.runAsync(
    (step) =>
      new Promise((done) => {
        const rows = [...document.querySelectorAll(".binder-row.type-chapter:not(.active)")];
        const row = rows[Math.floor(rows.length / 2) + step * 7];
        if (!row) return done(-1);
        const before = document.querySelector(".editor-pane .ProseMirror")?.textContent.slice(0, 200);
        const t0 = performance.now();
        row.click();
        const poll = () => {
          const now = document.querySelector(".editor-pane .ProseMirror")?.textContent.slice(0, 200);
          if (now && now !== before) requestAnimationFrame(() => setTimeout(() => done(performance.now() - t0), 0));
          else if (performance.now() - t0 > 10000) done(-1);
          else setTimeout(poll, 1);
        };
        poll();
      }),
    step,
  );
}

async function close({ driver }) {
  await driver.stop().catch(() => driver.child.kill());
}

const results = { small: [], big: [] };
try {
  for (let round = 1; round <= ROUNDS; round++) {
    for (const [name, book] of Object.entries(books)) {
      if (process.env.SAVE_PATH_BOOK && process.env.SAVE_PATH_BOOK !== name) continue;
      const session = await open(book);
      try {
        if (OPEN_ONLY) {
          const switched = name === "big" ? await switchChapters(session) : null;
          if (switched?.includes(-1)) throw new Error("a chapter switch did not show the chapter");
          results[name].push({ opened: session.opened, switched });
          continue;
        }
        await listen(session.driver);
        // The first save after opening writes the whole folder: shown apart.
        const first = await typeAndSave(session, "起笔");
        const saves = [];
        for (let i = 0; i < 3; i++) saves.push(await typeAndSave(session, "又写下一句话。"));
        const paint = await keysToPaint(session, 20);
        const steady = await steadyTyping(session, STEADY_MS);
        const switched = name === "big" ? await switchChapters(session) : null;
        if (saves.includes(-1) || (await saveState(session.driver)).includes("error")) throw new Error(`a save failed in the ${name} book`);
        const storage = await session.driver.run(() => window.__probe.storage);
        const stringify = await session.driver.run(() => Math.max(0, ...window.__probe.slowStringify));
        if (process.env.SAVE_PATH_DEBUG) console.log(name, "slow JSON.stringify calls (ms):", await session.driver.run(() => window.__probe.slowStringify));
        results[name].push({ opened: session.opened, paint, first, save: median(saves), ...steady, switched, storage, stringify });
      } finally {
        await close(session);
      }
    }
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}

const fmt = (v) => `${v.toFixed(0)} ms`;
const pick = (name, key) => median(results[name].map((r) => r[key]));
for (const name of ["small", "big"]) {
  if (results[name].length === 0) continue;
  const label = name === "big" ? "full book (3,095,631 characters)" : "one-chapter book";
  console.log(`${label}, medians of ${ROUNDS} runs:`);
  console.log(`  open (page start to chapter and word count drawn): ${fmt(pick(name, "opened"))}`);
  if (OPEN_ONLY) continue;
  console.log(`  key to paint: ${pick(name, "paint").toFixed(1)} ms`);
  console.log(`  last key to "✓ 已保存至物理文件": ${fmt(pick(name, "save"))} (the first save after opening: ${fmt(pick(name, "first"))})`);
  console.log(`  20 s of typing with autosave: longest page stall while saving ${fmt(pick(name, "stall"))}, longest gap between keys of a burst ${fmt(pick(name, "burstGap"))}`);
  console.log(`    (each run: ${results[name].map((r) => `${r.stall.toFixed(0)}/${r.burstGap.toFixed(0)}`).join(", ")} ms)`);
  console.log(`  longest single write of local storage: ${fmt(pick(name, "storage"))}; longest JSON.stringify in the page: ${fmt(pick(name, "stringify"))}`);
}
if (results.big.length > 0) {
  const switches = results.big.flatMap((r) => r.switched);
  console.log(
    `switch chapter in the full book: median ${fmt(median(switches))}, slowest ${fmt(Math.max(...switches))} ` +
      `(each round: ${results.big.map((r) => r.switched.map((v) => v.toFixed(0)).join("/")).join(", ")} ms; target at most 150 ms)`,
  );
}
if (results.small.length === 0 || results.big.length === 0) process.exit(0);
if (OPEN_ONLY) {
  console.log(`open the full book: ${fmt(pick("big", "opened"))} (target at most 2 s)`);
  process.exit(0);
}
const ratio = (key) => (pick("big", key) / pick("small", key)).toFixed(2);
console.log(`full book against one-chapter book: key to paint ${ratio("paint")}x (target at most 1.2x), last key to saved ${ratio("save")}x (target at most 1.2x), the first save after opening ${ratio("first")}x`);
console.log(`open the full book: ${fmt(pick("big", "opened"))} (target at most 2 s); longest stall while typing with autosave: ${fmt(Math.max(pick("big", "stall"), pick("big", "burstGap")))} (target at most 50 ms)`);
process.exit(0);
