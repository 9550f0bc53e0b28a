// Idle CPU of the real window: what all of the program's processes (the
// program, its web and network processes and their sandboxes) use over 30 s
// while nothing happens, under Xvfb's software rendering. Two states: a
// first start with the data-root dialog shown, and the generated
// 3-million-character book open in the writing view. The target is under 2 %
// of one core in both.
//
//   e2e/with-desktop node bench/window_idle_cpu.mjs BUILD_DIR
import { rmSync } from "node:fs";
import { join, resolve } from "node:path";

const build = resolve(process.argv[2] ?? "build");
process.env.QUILLORA_BIN ??= join(build, "quillora");
const { waitFor } = await import("../e2e/desktop/webdriver.mjs");
const { dataRootDialog, freshHome, startProgram } = await import("../e2e/desktop/workspace.mjs");
const { makeBigBook } = await import("../e2e/desktop/soak.mjs");
const { processTree } = await import("../e2e/desktop/processes.mjs");

const MEASURE_S = Number(process.env.IDLE_SECONDS ?? 30);
// Time for what a state starts with (loading, the first-run pulse, the
// first periodic work) to end before the measurement begins.
const SETTLE_S = Number(process.env.IDLE_SETTLE_SECONDS ?? 15);
const TICKS_PER_S = 100; // the kernel's USER_HZ

const sleep = (s) => new Promise((r) => setTimeout(r, s * 1000));

// Percent of one core over MEASURE_S seconds, summed over the program's
// process tree; a process that started meanwhile counts from zero.
async function idlePercent(pid) {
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
  return { percent: (used / TICKS_PER_S / seconds) * 100, processes: after.size, parts };
}

async function firstStart() {
  const { home, env } = freshHome();
  const driver = await startProgram(env, { keepGuide: true });
  try {
    await dataRootDialog(driver);
    await sleep(SETTLE_S);
    return await idlePercent(driver.programPid());
  } finally {
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

async function bookOpen(book) {
  const { home, env } = freshHome();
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
    return await idlePercent(driver.programPid());
  } finally {
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

const report = (what, { percent, processes, parts }) =>
  console.log(
    `${what}: ${percent.toFixed(2)} % of one core over ${MEASURE_S} s, ${processes} processes (target < 2 %)` +
      (parts.length ? `; ${parts.join(", ")}` : ""),
  );

report("idle at first start, the data-root dialog shown", await firstStart());
const book = makeBigBook();
try {
  report("idle with the 3M-character book open", await bookOpen(book));
} finally {
  rmSync(book.root, { recursive: true, force: true });
}
