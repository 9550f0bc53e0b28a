// A storm of console errors in the real window (bench/diagnostics_storm_page.js):
// 10,000 console errors meant for one second, every 500th carrying a
// 2-million-character text, in the workspace with the settings dialog closed,
// open on its diagnostics tab, and open with its blurred backdrop turned off
// (the blur alone slows every frame of the window under Xvfb), in turns over
// ROUNDS rounds after the page has had a few seconds to settle.
//
// Run twice: under a WebDriver (the page's console goes nowhere), and
// through the test runner without a WebDriver, which writes every console
// message of the page to the program's standard output (a cost a writer's
// program does not have). Under the WebDriver the web process's resident
// memory is sampled as well (WebKit gives the page no heap figure), and the
// list as the last storm left it is saved as
// test-output/bench/window-diagnostics-storm.png.
//
//   e2e/with-desktop node bench/window_diagnostics_storm.mjs BUILD_DIR
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { loadavg } from "node:os";

const build = resolve(process.argv[2] ?? "build");
process.env.QUILLORA_BIN ??= join(build, "quillora");
const { freshHome, startProgram } = await import("../e2e/desktop/workspace.mjs");
const { waitFor } = await import("../e2e/desktop/webdriver.mjs");
const { runWithPageScript, SCRIPT_DONE } = await import("../e2e/desktop/soak.mjs");

const PAGE_SCRIPT = readFileSync(new URL("./diagnostics_storm_page.js", import.meta.url), "utf8");
const ROUNDS = Number(process.env.STORM_ROUNDS ?? 2);
const RESULT_MARK = "STORM-RESULT ";
const OUT = resolve("test-output/bench");

// The resident memory of the web processes under `pid`, in MB.
function webProcessRssMB(pid) {
  let total = 0;
  const visit = (p) => {
    try {
      const status = readFileSync(`/proc/${p}/status`, "utf8");
      if (/^Name:\s*WebKitWebProces/m.test(status)) total += Number(status.match(/^VmRSS:\s*(\d+)/m)?.[1] ?? 0);
      for (const task of readdirSync(`/proc/${p}/task`))
        for (const kid of readFileSync(`/proc/${p}/task/${task}/children`, "utf8").trim().split(/\s+/).filter(Boolean)) visit(kid);
    } catch {
      // ended meanwhile
    }
  };
  visit(pid);
  return Math.round(total / 102.4) / 10;
}

const SETTLE_MS = 3000;
const plan = () =>
  Array.from({ length: ROUNDS }, () => [
    { tabOpen: false },
    { tabOpen: true },
    { tabOpen: true, overlayBlur: false },
  ]).flat();
const load = () => loadavg().map((l) => l.toFixed(2)).join(" ");

async function underWebDriver(root) {
  const { home, env } = freshHome();
  const driver = await startProgram(env);
  try {
    await driver.cmd("POST", "/timeouts", { script: 10 * 60 * 1000 });
    await driver.cmd("POST", "/execute/sync", { script: PAGE_SCRIPT, args: [] });
    const setUp = await driver.runAsync((p) => window.__quilloraStorm.setUp(p), { root });
    if (setUp?.thrown) throw new Error(`setting up: ${setUp.thrown}`);
    await driver.cmd("POST", "/refresh", {});
    await waitFor(() => driver.run(() => document.querySelector("#project-chooser") !== null), { what: "the workspace" });
    await driver.cmd("POST", "/execute/sync", { script: PAGE_SCRIPT, args: [] });
    const pid = driver.programPid();
    await new Promise((r) => setTimeout(r, SETTLE_MS));
    const results = [];
    for (const step of plan()) {
      const before = webProcessRssMB(pid);
      let peak = before;
      const sampler = setInterval(() => (peak = Math.max(peak, webProcessRssMB(pid))), 100);
      const result = await driver.runAsync((p) => window.__quilloraStorm.storm(p), step);
      clearInterval(sampler);
      if (result?.thrown) throw new Error(`storm: ${result.thrown}`);
      results.push({ ...result, webProcessRssMB: { before, peak, after: webProcessRssMB(pid) }, load: load() });
    }
    // The list as the last storm left it, to be looked at.
    await driver.runAsync(() => window.__quilloraStorm.showDiagnostics());
    mkdirSync(OUT, { recursive: true });
    writeFileSync(join(OUT, "window-diagnostics-storm.png"), Buffer.from(await driver.cmd("GET", "/screenshot"), "base64"));
    return results;
  } finally {
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

async function withoutWebDriver(root) {
  const { home, env } = freshHome();
  const script = `${PAGE_SCRIPT}
(async () => {
  const storm = window.__quilloraStorm;
  const end = (code) => window.__QUILLORA__.invoke("plugin:process|exit", { code });
  try {
    if (localStorage.getItem("storm.phase") === null) {
      await storm.setUp({ root: ${JSON.stringify(root)} });
      localStorage.setItem("storm.phase", "set up");
      location.reload();
      return;
    }
    await new Promise((r) => setTimeout(r, ${SETTLE_MS}));
    const results = [];
    for (const step of ${JSON.stringify(plan())}) results.push(await storm.storm(step));
    console.log(${JSON.stringify(RESULT_MARK)} + JSON.stringify(results));
    await new Promise((r) => setTimeout(r, 500));
    await end(${SCRIPT_DONE});
  } catch (error) {
    console.log("storm failed: " + (error && error.message ? error.message : error));
    await end(3);
  }
})();
`;
  try {
    const run = await runWithPageScript({ script, env, timeout: 10 * 60 * 1000 });
    if (run.code !== SCRIPT_DONE) throw new Error(`the page's session failed (code ${run.code}, signal ${run.signal}): ${run.output.slice(-2000)}`);
    const line = run.output.split("\n").find((l) => l.includes(RESULT_MARK));
    if (!line) throw new Error(`no result in the output: ${run.output.slice(-2000)}`);
    return JSON.parse(line.slice(line.indexOf(RESULT_MARK) + RESULT_MARK.length)).map((r) => ({ ...r, load: load() }));
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}

function print(title, results) {
  console.log(title);
  for (const r of results) {
    const rss = r.webProcessRssMB ? `, web process ${r.webProcessRssMB.before} -> peak ${r.webProcessRssMB.peak} -> ${r.webProcessRssMB.after} MB` : "";
    console.log(
      `  ${r.tabOpen ? (r.overlayBlur ? "tab open           " : "tab open, no blur  ") : "tab closed         "}: storm ${r.stormMs} ms (in the error calls ${r.callMsTotal} ms, settled ${r.settledAfterMs} ms), ` +
        `frame gaps idle ${r.idleMedianFrameGapMs} / ${r.idleLongestFrameGapMs}, storm median ${r.medianFrameGapMs} / p95 ${r.p95FrameGapMs} / longest ${r.longestFrameGapMs} ms (${r.gapsOver50Ms} of ${r.frames} over 50 ms), ` +
        `entries kept ${r.entriesKept}, last kept ${r.lastErrorKept}, longest message ${r.longestMessageKept}${rss} [load ${r.load}]`,
    );
  }
}

const root = mkdtempSync("/tmp/quillora-storm-root.");
for (const dir of ["a", "b"]) mkdirSync(join(root, dir));
try {
  print("under a WebDriver:", await underWebDriver(join(root, "a")));
  print("without a WebDriver (the page's console to standard output):", await withoutWebDriver(join(root, "b")));
} finally {
  rmSync(root, { recursive: true, force: true });
}
process.exit(0);
