// The save path and opening in the real window, the 3-million-character book
// against the one-chapter book (its first chapter), the books taking turns
// so both see the same load. Each run is a program of its own, started
// twice: once to leave the library the page keeps after a session in the
// book (the outline, without the texts), then measured:
//   - open: from the program's start to the chapter's text and the book's
//     word count drawn (the frame after they are in the page);
//   - typing at a writer's pace: real X keys (XTest, like xdotool), a key
//     every 80-150 ms, in bursts with pauses that let the autosave run:
//       key taken: from the X server having the key to the page's first
//         keydown listener,
//       key to paint: from the X server having the key to the frame after
//         the page took it,
//       stalls: the page's 10 ms heartbeat late by more than 50 ms, while
//         keys come and in the pauses;
//   - last key of a burst to "✓ 已保存至物理文件" (the first save after
//     opening, which writes the whole folder, apart);
//   - switching chapter (full book only): a click on another chapter's row
//     until its text is shown and drawn, for several chapters in turn.
// Every round is printed, then the worst and the medians over the rounds.
// After the rounds, one more round of each book with every core kept busy
// (a burner at normal priority, from the program's start to its end).
//
//   e2e/with-desktop node bench/window_save_path.mjs BUILD_DIR
//
// SAVE_PATH_ROUNDS sets the rounds (3); SAVE_PATH_BURNER=0 leaves out the
// busy round, SAVE_PATH_BURNER=only runs only it; SAVE_PATH_KEYS sets the
// keys per burst (25, six bursts).
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { loadavg } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";

const build = resolve(process.argv[2] ?? "build");
process.env.QUILLORA_BIN ??= join(build, "quillora");
const { runWithPageScript, isRunning, SCRIPT_DONE } = await import("../e2e/desktop/soak.mjs");
const { findWindows } = await import("../e2e/desktop/x11.mjs");
const { startBurner } = await import("../e2e/desktop/burner.mjs");
const { waitFor } = await import("../e2e/desktop/webdriver.mjs");

const here = dirname(fileURLToPath(import.meta.url));
const GEN = join(build, "bench/gen_large_project");
const ROUNDS = Number(process.env.SAVE_PATH_ROUNDS ?? 3);
const BURNER = process.env.SAVE_PATH_BURNER ?? "1";
const BURST = Number(process.env.SAVE_PATH_KEYS ?? 25);
const BURSTS = 6;
const PAUSE_MS = 1500;
const SWITCHES = 5;

const work = mkdtempSync("/tmp/quillora-save-path.");
const pacedKeys = join(work, "paced-keys");
execFileSync("cc", ["-O2", "-o", pacedKeys, join(here, "../e2e/desktop/paced-keys.c"), "-lX11", "-lXtst"]);
const books = {
  small: { dir: join(work, "one-chapter"), args: ["--volumes", "1", "--units-per-volume", "1", "--chapters-per-unit", "1", "--notes", "0", "--entities", "0"] },
  big: { dir: join(work, "full"), args: [] },
};
for (const book of Object.values(books)) execFileSync(GEN, ["--out", book.dir, ...book.args], { stdio: "ignore" });
const original = Object.fromEntries(Object.entries(books).map(([name, book]) => [name, snapshotOf(book.dir)]));

// The folder's files as they were generated, to put back before each run.
function snapshotOf(dir) {
  const copy = `${dir}.original`;
  execFileSync("cp", ["-a", dir, copy]);
  return copy;
}
function restore(name) {
  rmSync(books[name].dir, { recursive: true, force: true });
  execFileSync("cp", ["-a", original[name], books[name].dir]);
}

// The library entry the page keeps of a folder project after a session in
// it: the outline and the records, without the texts and snapshots that the
// folder holds.
function storedEntryOf(dir) {
  const state = JSON.parse(readFileSync(join(dir, "project.json"), "utf8"));
  return { ...state, documents: state.documents.map((doc) => ({ ...doc, content: "" })), snapshots: [], textsInFolder: true, dirPath: dir };
}

// The page's side. First start: the library, then the program ends. Second
// start: waits for the chapter and the count, says when their frame was
// drawn, puts the caret at the end, listens, says "ready"; once it took
// `keys` keys and the save after them is shown, it switches chapters (the
// full book) and prints what it measured.
function pageScript({ root, entry, keys, switches }) {
  return `(async () => {
  const say = (word, value) => console.log("SAVEPATH " + word + " " + JSON.stringify(value));
  const end = (code) => window.__QUILLORA__.invoke("plugin:process|exit", { code });
  const now = () => performance.timeOrigin + performance.now();
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const until = async (check, ms) => {
    for (const stop = Date.now() + ms; !check(); await new Promise((r) => setTimeout(r, 2)))
      if (Date.now() > stop) throw new Error("timed out");
  };
  try {
    if (localStorage.getItem("savepath.phase") === null) {
      window.alert = () => {};
      localStorage.setItem("scrivetaidwel.data.root", ${JSON.stringify(root)});
      localStorage.setItem("scrivetaidwel.data.root.confirmed", "true");
      localStorage.setItem("scrivetaidwel.onboarding.completed", "true");
      const project = ${JSON.stringify(entry)};
      localStorage.setItem("scrivetaidwel.mvp.library", JSON.stringify({ activeProjectId: project.id, projects: [project] }));
      localStorage.setItem("savepath.phase", "set up");
      return void end(${SCRIPT_DONE});
    }
    window.alert = (text) => say("told", String(text));
    const pane = () => document.querySelector(".editor-pane .ProseMirror");
    const shown = () => {
      const total = /项目累计 ([\\d,，]+) 字/.exec(document.querySelector(".today-words")?.textContent ?? "");
      return (pane()?.textContent.length ?? 0) > 1000 && total && Number(total[1].replace(/\\D/g, "")) > 1000;
    };
    await until(shown, 300000);
    await frame();
    say("opened", now());
    pane().editor.commands.focus("end");

    // Per key: when the page's first listener had it, and the frame after it.
    const probe = { keys: [], frames: [], typingStalls: [], pauseStalls: [], saved: [] };
    let lastKey = 0;
    document.addEventListener("keydown", () => {
      lastKey = now();
      probe.keys.push(lastKey);
      requestAnimationFrame(() => setTimeout(() => probe.frames.push(now()), 0));
    }, true);
    let last = now();
    const beat = setInterval(() => {
      const t = now();
      const late = t - last - 10;
      // A key within the last 200 ms: the page is taking keys.
      if (late > 50) (t - lastKey < 200 ? probe.typingStalls : probe.pauseStalls).push(Math.round(late));
      last = t;
    }, 10);
    const state = () => document.querySelector("[data-testid=save-state]")?.className ?? "";
    new MutationObserver(() => {
      if (state().includes("save-state-saved")) probe.saved.push(now() - lastKey);
    }).observe(document.querySelector("[data-testid=save-state]"), { attributes: true });
    say("ready", now());

    await until(() => probe.keys.length >= ${keys}, 600000);
    await until(() => state().includes("save-state-saved") || state().includes("save-state-error"), 60000);
    if (state().includes("save-state-error")) throw new Error("a save failed");
    await new Promise((r) => setTimeout(r, 300));
    clearInterval(beat);

    const switched = [];
    for (let step = 0; step < ${switches}; step++) {
      const rows = [...document.querySelectorAll(".binder-row.type-chapter:not(.active)")];
      const row = rows[Math.floor(rows.length / 2) + step * 7];
      const before = pane()?.textContent.slice(0, 200);
      const t0 = now();
      row.click();
      await until(() => { const text = pane()?.textContent.slice(0, 200); return text && text !== before; }, 10000);
      await frame();
      switched.push(now() - t0);
      await new Promise((r) => setTimeout(r, 300));
    }
    say("result", { ...probe, switched });
    await end(${SCRIPT_DONE});
  } catch (error) {
    say("failed", String(error && error.message ? error.message : error));
    await end(3);
  }
})();`;
}

function said(output, word) {
  const line = output.split("\n").findLast((l) => l.includes(`SAVEPATH ${word} `));
  return line === undefined ? null : JSON.parse(line.slice(line.indexOf(`SAVEPATH ${word} `) + `SAVEPATH ${word} `.length));
}

// Letters only: a character outside the keyboard map makes the typing tool
// remap a key for it, which the window may read too late.
const LETTERS = "abcdefghijklmnopqrstuvwxyz";
const burstText = (n, i) => Array.from({ length: n }, (_, k) => LETTERS[(i * 7 + k) % 26]).join("");

function typePaced(text) {
  return new Promise((done, fail) => {
    const child = spawn(pacedKeys, ["80", "150", text], { stdio: ["ignore", "pipe", "inherit"] });
    let out = "";
    child.stdout.on("data", (d) => (out += d));
    child.on("exit", (code) => (code === 0 ? done(out.trim().split("\n").map(Number)) : fail(new Error(`paced-keys ended with ${code}`))));
  });
}

async function oneRun(name, busy) {
  restore(name);
  const home = mkdtempSync(join(work, "home."));
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, ".local/share"), XDG_CONFIG_HOME: join(home, ".config"), XDG_CACHE_HOME: join(home, ".cache") };
  for (const dir of [env.XDG_DATA_HOME, env.XDG_CONFIG_HOME, env.XDG_CACHE_HOME]) mkdirSync(dir, { recursive: true });
  const script = pageScript({ root: work, entry: storedEntryOf(books[name].dir), keys: BURST * BURSTS, switches: name === "big" ? SWITCHES : 0 });
  const setUp = await runWithPageScript({ script, env, timeout: 120000 });
  if (setUp.code !== SCRIPT_DONE) throw new Error(`setting up ended with ${setUp.code}: ${setUp.output}`);

  const load = [loadavg()[0]];
  const stopBurner = busy ? startBurner({ seconds: 180 }) : () => {};
  let sent = [];
  const started = Date.now();
  try {
    const run = await runWithPageScript({
      script,
      env,
      timeout: 600000,
      whileRunning: async (pid, output) => {
        await waitFor(() => {
          if (said(output(), "failed") || !isRunning(pid)) throw new Error(`the page script failed: ${output()}`);
          return said(output(), "ready");
        }, { what: "the chapter with the caret", timeout: 300000, interval: 20 });
        const [win] = findWindows("Quillora");
        execFileSync("xdotool", ["windowfocus", "--sync", win.id]);
        for (let i = 0; i < BURSTS; i++) {
          sent.push(...(await typePaced(burstText(BURST, i))));
          await new Promise((r) => setTimeout(r, PAUSE_MS));
        }
      },
    });
    if (run.code !== SCRIPT_DONE) throw new Error(`the run ended with ${run.code}: ${run.output}`);
    load.push(loadavg()[0]);
    const result = said(run.output, "result");
    const told = said(run.output, "told");
    if (told) throw new Error(`the page told the writer: ${told}`);
    const taken = result.keys.map((at, i) => at - sent[i]);
    if (result.keys.length !== sent.length) throw new Error(`${sent.length} keys sent, ${result.keys.length} taken`);
    const paints = result.frames.map((at, i) => at - sent[i]);
    return { opened: said(run.output, "opened") - started, taken, paints, typingStalls: result.typingStalls, pauseStalls: result.pauseStalls, first: result.saved[0], saves: result.saved.slice(1), switched: result.switched, load };
  } finally {
    stopBurner();
    rmSync(home, { recursive: true, force: true, maxRetries: 10 });
  }
}

const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => sorted(values)[Math.floor(values.length / 2)];
const p95 = (values) => sorted(values)[Math.min(values.length - 1, Math.floor(values.length * 0.95))];
const worst = (values) => Math.max(0, ...values);
const ms = (v) => `${Math.round(v)} ms`;

function describe(label, r) {
  return (
    `${label}: load ${r.load.map((l) => l.toFixed(1)).join(" -> ")}; open ${ms(r.opened)}; ` +
    `key taken median ${ms(median(r.taken))}, p95 ${ms(p95(r.taken))}, latest ${ms(worst(r.taken))}; ` +
    `key to paint median ${ms(median(r.paints))}, p95 ${ms(p95(r.paints))}, worst ${ms(worst(r.paints))}; ` +
    `stalls over 50 ms while typing ${r.typingStalls.length} (worst ${ms(worst(r.typingStalls))}), in pauses ${r.pauseStalls.length} (worst ${ms(worst(r.pauseStalls))}); ` +
    `last key to saved median ${ms(median(r.saves))}, worst ${ms(worst(r.saves))} (first save ${ms(r.first)})` +
    (r.switched.length ? `; switch chapter ${r.switched.map((v) => Math.round(v)).join("/")} ms` : "")
  );
}

const results = { quiet: { small: [], big: [] }, busy: { small: [], big: [] } };
try {
  const plan = [];
  if (BURNER !== "only") for (let round = 1; round <= ROUNDS; round++) plan.push(["quiet", round]);
  if (BURNER !== "0") plan.push(["busy", 1]);
  for (const [mode, round] of plan) {
    for (const name of ["small", "big"]) {
      const r = await oneRun(name, mode === "busy");
      results[mode][name].push(r);
      console.log(describe(`${mode === "busy" ? "every core busy" : `round ${round}`}, ${name === "big" ? "full book" : "one-chapter book"}`, r));
    }
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}

for (const mode of ["quiet", "busy"]) {
  const { small, big } = results[mode];
  if (small.length === 0 || big.length === 0) continue;
  const all = (runs, key) => runs.flatMap((r) => r[key]);
  console.log(`${mode === "busy" ? "every core busy" : `over ${small.length} rounds`}:`);
  for (const [label, runs] of [["one-chapter book", small], ["full book", big]]) {
    console.log(
      `  ${label}: open worst ${ms(worst(runs.map((r) => r.opened)))} (median ${ms(median(runs.map((r) => r.opened)))}); ` +
        `key taken latest ${ms(worst(all(runs, "taken")))}; key to paint median ${ms(median(all(runs, "paints")))}, p95 ${ms(p95(all(runs, "paints")))}; ` +
        `worst stall while typing ${ms(worst(all(runs, "typingStalls")))}, in pauses ${ms(worst(all(runs, "pauseStalls")))}; ` +
        `last key to saved worst ${ms(worst(all(runs, "saves")))}`,
    );
  }
  const ratio = (f) => (f(all(big, "paints")) / f(all(small, "paints"))).toFixed(2);
  console.log(`  full book against one-chapter book, key to paint: median ${ratio(median)}x, p95 ${ratio(p95)}x (target at most 1.2x); no key taken later than 1 s: ${worst([...all(big, "taken"), ...all(small, "taken")]) <= 1000 ? "held" : "not held"}`);
}
process.exit(0);
