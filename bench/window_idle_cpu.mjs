// Idle CPU of the real window: what all of the program's processes (the
// program, its web and network processes and their sandboxes) use over 30 s
// while nothing happens, under Xvfb's software rendering.
//
// States: a first start with the data-root dialog shown; the generated
// 3-million-character book open in the writing view with nothing focused;
// the same book with the caret put in the chapter by a real click (a
// writer's idle), with GTK's cursor blink on and off. Beside them, in the
// same display and the same run, the floor: bench/caret_floor, the same
// WebKitGTK, painting as the program's pages do, in a window of the same
// size showing a plain editable page, unfocused and with its caret, blink
// on and off. The targets: under 2 % of one core without a caret; with
// the caret within 0.5 points of the floor with its caret (blink on), or
// of the unfocused floor (blink off).
// Each figure carries the 1-minute load average before and after it: the
// machine may be shared, and a figure only compares with the floor of its
// own round.
//
//   e2e/with-desktop node bench/window_idle_cpu.mjs BUILD_DIR
//   IDLE_ROUNDS (default 2), IDLE_SECONDS (30), IDLE_SETTLE_SECONDS (15)
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";

const build = resolve(process.argv[2] ?? "build");
process.env.QUILLORA_BIN ??= join(build, "quillora");
const { waitFor } = await import("../e2e/desktop/webdriver.mjs");
const { clickIntoChapter, dataRootDialog, freshHome, startProgram } = await import("../e2e/desktop/workspace.mjs");
const { makeBigBook } = await import("../e2e/desktop/soak.mjs");
const { processTree } = await import("../e2e/desktop/processes.mjs");
const { findWindows } = await import("../e2e/desktop/x11.mjs");

const FLOOR = join(build, "bench/caret_floor");
const ROUNDS = Number(process.env.IDLE_ROUNDS ?? 2);
const MEASURE_S = Number(process.env.IDLE_SECONDS ?? 30);
// Time for what a state starts with (loading, the first-run pulse, the
// first periodic work, what a click in the chapter sets off) to end before
// the measurement begins.
const SETTLE_S = Number(process.env.IDLE_SETTLE_SECONDS ?? 15);
const TICKS_PER_S = 100; // the kernel's USER_HZ

const sleep = (s) => new Promise((r) => setTimeout(r, s * 1000));
const loadAverage = () => readFileSync("/proc/loadavg", "utf8").split(" ")[0];
const xdotool = (...args) => execFileSync("xdotool", args.map(String), { encoding: "utf8" });

// Percent of one core over MEASURE_S seconds, summed over the process tree
// of `pid`; a process that started meanwhile counts from zero.
async function idlePercent(pid) {
  const loadBefore = loadAverage();
  const before = processTree(pid);
  const started = process.hrtime.bigint();
  await sleep(MEASURE_S);
  const after = processTree(pid);
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  let used = 0;
  const byName = new Map();
  for (const [p, { name, ticks: now }] of after) {
    const ticks = now - (before.get(p)?.ticks ?? 0);
    used += ticks;
    byName.set(name, (byName.get(name) ?? 0) + ticks);
  }
  const share = (ticks) => ((ticks / TICKS_PER_S / seconds) * 100).toFixed(2);
  const parts = [...byName].filter(([, t]) => t > 0).sort((a, b) => b[1] - a[1]).map(([n, t]) => `${n} ${share(t)} %`);
  const load = `${loadBefore} -> ${loadAverage()}`;
  return { percent: (used / TICKS_PER_S / seconds) * 100, processes: after.size, parts, load };
}

// A home whose GTK settings turn the cursor blink off, or the plain one.
function homeFor(blink) {
  const made = freshHome();
  if (!blink) {
    mkdirSync(join(made.env.XDG_CONFIG_HOME, "gtk-3.0"), { recursive: true });
    writeFileSync(join(made.env.XDG_CONFIG_HOME, "gtk-3.0/settings.ini"), "[Settings]\ngtk-cursor-blink=false\n");
  }
  return made;
}

// The program chooses how WebKit paints its pages (on the processor where
// there is no graphics card) by a variable its page processes inherit; the
// floor is given the same choice, so that both draw their caret alike.
const PAINTER_VARIABLE = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
let painterChoice = {};
// Read from the page's process: the program sets the variable after its own
// start, which its own /proc entry does not show.
function notePainterChoice(pid) {
  const page = [...processTree(pid)].find(([, { name }]) => name.startsWith("WebKitWebProces"));
  if (!page) throw new Error("no page process to read the painter from");
  const environ = readFileSync(`/proc/${page[0]}/environ`, "utf8").split("\0");
  const set = environ.find((entry) => entry.startsWith(PAINTER_VARIABLE + "="));
  painterChoice = set ? { [PAINTER_VARIABLE]: set.slice(PAINTER_VARIABLE.length + 1) } : {};
}

async function firstStart() {
  const { home, env } = freshHome();
  const driver = await startProgram(env, { keepGuide: true });
  try {
    await dataRootDialog(driver);
    notePainterChoice(driver.programPid());
    await sleep(SETTLE_S);
    return await idlePercent(driver.programPid());
  } finally {
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

// The floor program with its caret or without, its window given the X
// focus as the program's is.
async function floor({ caret, blink }) {
  const { home, env } = homeFor(blink);
  const child = spawn(FLOOR, caret ? ["--focus"] : [], { env: { ...env, ...painterChoice }, stdio: ["ignore", "pipe", "inherit"] });
  try {
    await new Promise((ready, failed) => {
      child.stdout.on("data", (d) => String(d).includes("ready") && ready());
      child.on("exit", (code) => failed(new Error(`the floor program ended with ${code}`)));
    });
    const win = await waitFor(() => findWindows("caret floor")[0], { what: "the floor's window" });
    xdotool("windowfocus", "--sync", win.id);
    await sleep(SETTLE_S);
    return await idlePercent(child.pid);
  } finally {
    child.kill();
    rmSync(home, { recursive: true, force: true });
  }
}

// The book open with nothing focused, then the caret put in the chapter's
// first paragraph by a click through the X server.
async function bookOpen(book, { blink }) {
  const { home, env } = homeFor(blink);
  const driver = await startProgram(env);
  try {
    await driver.run(
      (big, root) => {
        const entry = { id: big.id, title: big.title, dirPath: big.dirPath, updatedAt: "2000-01-01T00:00:00.000Z" };
        localStorage.setItem("scrivetaidwel.mvp.library", JSON.stringify({ activeProjectId: big.id, projects: [entry] }));
        localStorage.setItem("scrivetaidwel.data.root", root);
        localStorage.setItem("scrivetaidwel.data.root.confirmed", "true");
        localStorage.setItem("scrivetaidwel.onboarding.completed", "true");
      },
      book.big,
      book.root,
    );
    await driver.cmd("POST", "/refresh", {});
    await waitFor(() => driver.run(() => document.querySelectorAll(".binder-row").length > 500), { what: "the book", timeout: 120000 });
    await waitFor(() => driver.run(() => (document.querySelector(".editor-pane .ProseMirror")?.textContent.length ?? 0) > 1000), {
      what: "the first chapter",
      timeout: 60000,
    });
    await sleep(SETTLE_S);
    const pid = driver.programPid();
    const unfocused = await idlePercent(pid);
    await clickIntoChapter(driver, 24);
    await sleep(SETTLE_S);
    return { unfocused, caret: await idlePercent(pid) };
  } finally {
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

const report = (what, { percent, processes, parts, load }, target = "") =>
  console.log(
    `${what}: ${percent.toFixed(2)} % of one core over ${MEASURE_S} s, load ${load}, ${processes} processes${target}` +
      (parts.length ? `; ${parts.join(", ")}` : ""),
  );
const within = (floorFigure) => ` (target <= ${(floorFigure.percent + 0.5).toFixed(2)} %: the floor + 0.5)`;

report("idle at first start, the data-root dialog shown", await firstStart(), " (target < 2 %)");
console.log(`the floor paints as the program does: ${PAINTER_VARIABLE}=${painterChoice[PAINTER_VARIABLE] ?? "(not set)"}`);
const book = makeBigBook();
try {
  for (let round = 1; round <= ROUNDS; round++) {
    console.log(`round ${round} of ${ROUNDS}`);
    for (const blink of [true, false]) {
      const how = blink ? "cursor blink on" : "cursor blink off";
      const floorUnfocused = await floor({ caret: false, blink });
      const floorCaret = await floor({ caret: true, blink });
      report(`  floor, unfocused (${how})`, floorUnfocused);
      report(`  floor, caret in the page (${how})`, floorCaret);
      const { unfocused, caret } = await bookOpen(book, { blink });
      report(`  the 3M-character book open, nothing focused (${how})`, unfocused, " (target < 2 %)");
      report(`  the 3M-character book, caret in the chapter (${how})`, caret, within(blink ? floorCaret : floorUnfocused));
    }
  }
} finally {
  rmSync(book.root, { recursive: true, force: true });
}
