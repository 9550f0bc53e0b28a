// Typing and pasting in the real window with a 3-million-character book.
//
//   e2e/with-desktop node bench/desktop_big_book.mjs [build]
//
// gen_large_project writes two folder projects: the full book (500 chapters
// of about 6,000 characters, snapshots, notes, story entities) and a
// one-chapter book whose chapter is the full book's first. Each is opened in
// the program in a home of its own: a small stored library names the folder
// and the reload on activation loads the book from it (a 3-million-character
// library does not fit in the web view's local storage).
//
// In each book the same chapter is typed into: bursts of keystrokes through
// WebDriver, each timed from its first key until the page has handled the
// last one (and the CPU time the program's processes spent meanwhile taken),
// with the folder save (500 ms after the last key) finished before the next
// burst. The books take turns over three rounds. The ratio of the
// two medians is the price of the rest of the book on each keystroke.
//
// Then 2 MB of plain text (UTF-8) is pasted into the chapter of each book:
// the time until the page is responsive and has drawn again, the longest
// stall of the page in the 5 s after the paste (the debounced save falls in
// it), and the time until the folder save reports success.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { join, resolve } from "node:path";
import { processTree } from "../e2e/desktop/processes.mjs";
import { Driver, waitFor } from "../e2e/desktop/webdriver.mjs";

const build = resolve(process.argv[2] ?? "build");
const BIN = join(build, "quillora");
const GEN = join(build, "bench/gen_large_project");
const ROUNDS = 3;
const BURSTS = 2;
const BURST_LIMIT_MS = 60000;
const KEYS_PER_BURST = 100;
const PASTE_BYTES = 2_000_000;
const STALL_WINDOW_MS = 5000;

const work = mkdtempSync("/tmp/quillora-big-book.");
const books = {
  small: { dir: join(work, "one-chapter"), args: ["--volumes", "1", "--units-per-volume", "1", "--chapters-per-unit", "1", "--notes", "0", "--entities", "0"] },
  big: { dir: join(work, "full"), args: [] },
};
for (const book of Object.values(books)) execFileSync(GEN, ["--out", book.dir, ...book.args], { stdio: "inherit" });

const projectIdOf = (dir) => JSON.parse(readFileSync(join(dir, "project.json"), "utf8")).id;

// The book's manuscript files: how many, and their characters.
function manuscriptOf(dir) {
  const files = readdirSync(dir, { recursive: true }).filter((f) => f.endsWith(".md"));
  const chars = files.reduce((sum, f) => sum + [...readFileSync(join(dir, f), "utf8")].length, 0);
  return { files: files.length, chars };
}

// Chinese prose in paragraphs, `bytes` long in UTF-8.
function pasteText(bytes) {
  const hanzi = "的一是了我不人在他有这个上们来到时大地为子中你说生国年着就那和要她出也得里后自以会家可下而过天去能对小多然于心学么之都好看起发当没成只如事把还用第样道想作种开美总从无情己面最女但现前些所同日手又行意动方期它头经长儿回位分爱老因很给名法间斯知世什两次使身者被高已亲其进此话常与活正感";
  let state = 7;
  let out = "";
  let size = 0;
  for (let n = 1; size < bytes; n++) {
    state = (state * 1103515245 + 12345) & 0x7fffffff;
    const c = n % 300 === 0 ? "\n" : n % 23 === 0 ? "，" : n % 61 === 0 ? "。" : hanzi[state % hanzi.length];
    out += c;
    size += c === "\n" ? 1 : 3;
  }
  return out;
}

/** The promise's value, or a failure once `ms` have passed. */
async function within(promise, ms, what) {
  let timer;
  const late = new Promise((_, reject) => (timer = setTimeout(() => reject(new Error(`${what} took over ${ms / 1000} s`)), ms)));
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

async function openBook(dirPath, projectId) {
  const home = mkdtempSync(join(work, "home."));
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, ".local/share"), XDG_CONFIG_HOME: join(home, ".config") };
  mkdirSync(env.XDG_DATA_HOME, { recursive: true });
  mkdirSync(env.XDG_CONFIG_HOME, { recursive: true });
  const driver = await Driver.start({ env });
  await driver.newSessionOnceFree(BIN);
  const session = { driver, pid: driver.programPid(), editor: null };
  try {
    session.editor = await showChapter(driver, dirPath, projectId);
    return session;
  } catch (err) {
    await closeBook(session);
    throw err;
  }
}

// The program ends with its session; one that does not (a window too busy
// to answer) is ended here, so no program outlives the benchmark.
async function closeBook({ driver, pid }) {
  await within(driver.stop(), 30000, "closing the session").catch(() => driver.child.kill());
  const alive = () => {
    try {
      process.kill(pid, 0);
      return true;
    } catch {
      return false;
    }
  };
  if (!pid || !alive()) return;
  process.kill(pid, "SIGTERM");
  await waitFor(() => !alive(), { what: "the program to end", timeout: 10000 }).catch(() => process.kill(pid, "SIGKILL"));
}

async function showChapter(driver, dirPath, projectId) {
  await waitFor(() => driver.run(() => document.querySelector(".app-shell") !== null), { what: "the workspace" });
  // A confirmed data root, no first-run guide, and a library whose one
  // project names the folder; its old time lets the folder's state win.
  await driver.run(
    (root, id, dir) => {
      localStorage.setItem("scrivetaidwel.data.root", root);
      localStorage.setItem("scrivetaidwel.data.root.confirmed", "true");
      localStorage.setItem("scrivetaidwel.onboarding.completed", "true");
      const project = { id, title: "", dirPath: dir, updatedAt: "2000-01-01T00:00:00.000Z", binder: [], documents: [], selectedItemId: "ch-1" };
      localStorage.setItem("scrivetaidwel.mvp.library", JSON.stringify({ activeProjectId: id, projects: [project] }));
    },
    work,
    projectId,
    dirPath,
  );
  await driver.cmd("POST", "/refresh", {});
  await waitFor(() => driver.run(() => (document.querySelector(".editor-pane .ProseMirror")?.textContent.length ?? 0) > 1000), {
    what: "the chapter loaded from the folder",
    timeout: 120000,
  });
  const editor = Object.values(await driver.cmd("POST", "/element", { using: "css selector", value: ".editor-pane .ProseMirror" }))[0];
  await driver.cmd("POST", `/element/${editor}/click`, {});
  await driver.run(() => document.querySelector(".editor-pane .ProseMirror").editor.commands.focus("end"));
  return editor;
}

const saveState = (driver) => driver.run(() => document.querySelector("[data-testid=save-state]")?.className ?? "");

async function waitForSaved(driver, timeout = 120000) {
  await waitFor(async () => /save-state-(saved|idle)/.test(await saveState(driver)), { what: "the folder save", timeout, interval: 50 });
}

// Keys reach the page through the program's main thread, which also runs
// the back end's folder save. When a key is late by more than the 500 ms of
// the debounce, a save starts between two keys and holds the next one; from
// there the burst can crawl a key per save. Such a burst is counted as
// stalled and its session ended; it does not enter the figures.
async function typeBursts({ driver, editor, pid }) {
  const bursts = [];
  for (let b = 0; b < BURSTS; b++) {
    const text = "abcdefghijklmnopqrstuvwxyz".repeat(4).slice(0, KEYS_PER_BURST);
    const started = Date.now();
    const cpuBefore = cpuMs(pid);
    const typed = driver.cmd("POST", `/element/${editor}/value`, { text });
    typed.catch(() => undefined); // a stalled burst's command fails when its program is ended
    try {
      await within(typed, BURST_LIMIT_MS, `a burst of ${KEYS_PER_BURST} keys`);
    } catch {
      return { bursts, stalled: true };
    }
    // Runs once the page has handled every key.
    await driver.run(() => true);
    const typedAt = Date.now();
    const burst = { perKey: (typedAt - started) / KEYS_PER_BURST, cpuPerKey: (cpuMs(pid) - cpuBefore) / KEYS_PER_BURST };
    if ((await saveState(driver)).includes("error")) throw new Error("the folder save failed while typing");
    await waitForSaved(driver);
    bursts.push({ ...burst, save: Date.now() - typedAt });
  }
  return { bursts, stalled: false };
}

async function paste({ driver }, text) {
  return driver.runAsync(
    (pasted, windowMs) =>
      new Promise((done) => {
        const dom = document.querySelector(".editor-pane .ProseMirror");
        const before = dom.editor.state.doc.content.size;
        const data = new DataTransfer();
        data.setData("text/plain", pasted);
        const t0 = performance.now();
        dom.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
        const handled = performance.now() - t0;
        const grown = dom.editor.state.doc.content.size - before;
        let drawn = null;
        requestAnimationFrame(() => setTimeout(() => (drawn = performance.now() - t0), 0));
        // A 10 ms heartbeat: its longest gap is the longest stall.
        let last = performance.now();
        let stall = last - t0;
        let saved = null;
        const beat = () => {
          const now = performance.now();
          stall = Math.max(stall, now - last);
          last = now;
          const state = document.querySelector("[data-testid=save-state]")?.className ?? "";
          if (saved === null && now - t0 > 600 && /save-state-(saved|idle)/.test(state)) saved = now - t0;
          if (now - t0 < windowMs || saved === null) setTimeout(beat, 10);
          else done({ handled, drawn, stall, saved, grown, error: /error/.test(state) });
        };
        setTimeout(beat, 10);
      }),
    text,
    STALL_WINDOW_MS,
  );
}

// CPU time of the program and every process it started (the page's web
// process among them), in ms: what typing costs the machine, whatever else
// runs on it.
function cpuMs(rootPid) {
  let total = 0;
  for (const { ticks } of processTree(rootPid).values()) total += ticks;
  return total * 10; // USER_HZ is 100 on Linux
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fmt = (ms) => `${ms.toFixed(1)} ms`;

const text = pasteText(PASTE_BYTES);
const results = {};
try {
  for (const [name, book] of Object.entries(books)) results[name] = { ...manuscriptOf(book.dir), bursts: [], stalled: 0 };
  // The books take turns, so a change in the machine's load falls on both.
  for (let round = 1; round <= ROUNDS; round++) {
    for (const [name, book] of Object.entries(books)) {
      const session = await openBook(book.dir, projectIdOf(book.dir));
      try {
        // A few keys first: the first edit starts the save machinery.
        await session.driver.cmd("POST", `/element/${session.editor}/value`, { text: "xyz" });
        await waitForSaved(session.driver);
        const { bursts, stalled } = await typeBursts(session);
        results[name].bursts.push(...bursts);
        if (stalled) results[name].stalled += 1;
      } finally {
        await closeBook(session);
      }
    }
  }
  for (const [name, book] of Object.entries(books)) {
    const session = await openBook(book.dir, projectIdOf(book.dir));
    try {
      results[name].pasted = await paste(session, text);
      if (results[name].pasted.error) throw new Error("the folder save after the paste failed");
    } finally {
      await closeBook(session);
    }
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}

console.log(`paste: ${text.length.toLocaleString("en")} characters (${PASTE_BYTES.toLocaleString("en")} bytes of UTF-8)`);
for (const [name, r] of Object.entries(results)) {
  const list = (key, digits = 1) => r.bursts.map((b) => b[key].toFixed(digits)).join(", ");
  console.log(`${name === "big" ? "full book" : "one-chapter book"}: ${r.chars.toLocaleString("en")} characters in ${r.files} manuscript files`);
  console.log(`  typing, ms per key in each burst of ${KEYS_PER_BURST} keys: ${list("perKey")} (median ${fmt(median(r.bursts.map((b) => b.perKey)))})`);
  console.log(`  CPU of the program's processes, ms per key: ${list("cpuPerKey")} (median ${fmt(median(r.bursts.map((b) => b.cpuPerKey)))})`);
  console.log(`  after each burst, last key to the folder save done (500 ms of it waiting): ${list("save", 0)} ms`);
  if (r.stalled) console.log(`  bursts stalled behind folder saves (left out): ${r.stalled}`);
  const p = r.pasted;
  console.log(
    `  paste: handled (editor, stored text, workspace) ${fmt(p.handled)}, drawn ${fmt(p.drawn ?? NaN)}, longest stall in ${STALL_WINDOW_MS / 1000} s ${fmt(p.stall)}, saved to the folder ${fmt(p.saved)}` +
      ` (${p.grown.toLocaleString("en")} positions added)`,
  );
}
const ratio = (key) => (median(results.big.bursts.map((b) => b[key])) / median(results.small.bursts.map((b) => b[key]))).toFixed(2);
console.log(`typing, full book against one-chapter book: ${ratio("perKey")}x in time per key (target at most 1.3x), ${ratio("cpuPerKey")}x in CPU per key`);
