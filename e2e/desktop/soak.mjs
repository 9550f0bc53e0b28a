// The soak of a big book in the real window, shared by the desktop test (a
// short run) and the benchmark (the full run): the book comes from the
// benchmark's generator, the session itself is e2e/desktop/soak_page.js.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { waitFor } from "./webdriver.mjs";
import { BIN, bodyText, DATA_ROOT_HEADING, startProgram } from "./workspace.mjs";

const here = dirname(fileURLToPath(import.meta.url));
export const PAGE_SCRIPT = readFileSync(join(here, "soak_page.js"), "utf8");
const build = dirname(BIN);
const GENERATOR = join(build, "bench/gen_large_project");
const RUNNER = join(build, "tests/page_script_runner");
// The start-up log of programs run through the runner lies beside it.
export const RUNNER_STARTUP_LOG = join(dirname(RUNNER), "startup.log");

// A book of about 3 million characters would show at least this many words.
export const BIG_BOOK_MIN_WORDS = 2_000_000;

// A data root holding the generated book (3 million characters, 500 chapters).
export function makeBigBook() {
  const root = mkdtempSync("/tmp/quillora-soak-root.");
  const dirPath = join(root, "基准长篇");
  const made = spawnSync(GENERATOR, ["--out", dirPath], { encoding: "utf8" });
  if (made.status !== 0) throw new Error(`the generator failed: ${made.stderr}`);
  const state = JSON.parse(readFileSync(join(dirPath, "project.json"), "utf8"));
  return { root, big: { id: state.id, title: state.title, dirPath, minWords: BIG_BOOK_MIN_WORDS } };
}

// A crash shows a modal error box that waits for the writer, so a crashed
// program does not end by itself: this rejects as soon as a new crash
// report appears beside `executable`, with the report's text.
function crashWatch(executable) {
  const report = join(dirname(executable), "crash.log");
  const since = Date.now() - 1000;
  let timer;
  const crashed = new Promise((_, reject) => {
    timer = setInterval(() => {
      if (existsSync(report) && statSync(report).mtimeMs > since) {
        clearInterval(timer);
        reject(new Error(`the program crashed:\n${readFileSync(report, "utf8")}`));
      }
    }, 500);
  });
  crashed.catch(() => {});
  return { crashed, stop: () => clearInterval(timer) };
}

// Calls per WebDriver request; even, so every batch of switches starts
// from the small book as the first did.
const BATCH = 10;

const addPageScript = (driver) => driver.cmd("POST", "/execute/sync", { script: PAGE_SCRIPT, args: [] });

// Under a WebDriver: sets the library up, reloads, then switches and loads
// and saves. Returns the times the page measured.
export async function soakUnderWebDriver({ root, big, switches, rounds, env }) {
  const driver = await startProgram(env);
  const pid = driver.programPid();
  const watch = crashWatch(BIN);
  try {
    return await Promise.race([watch.crashed, soakSteps(driver, pid, { root, big, switches, rounds })]);
  } catch (error) {
    // A crashed program waits in its error box; it must not outlive the run.
    if (pid && isRunning(pid)) process.kill(pid, "SIGKILL");
    throw error;
  } finally {
    watch.stop();
    await driver.stop();
  }
}

async function soakSteps(driver, pid, { root, big, switches, rounds }) {
  await driver.cmd("POST", "/timeouts", { script: 60 * 60 * 1000 });
  await addPageScript(driver);
  const small = await driver.runAsync((params) => window.__quilloraSoak.setUp(params), { root, big });
  if (small.thrown) throw new Error(`setting up: ${small.thrown}`);
  await driver.cmd("POST", "/refresh", {});
  await waitFor(() => driver.run(() => document.querySelector("#project-chooser") !== null), { what: "the workspace" });
  if ((await bodyText(driver)).includes(DATA_ROOT_HEADING)) throw new Error("the data root was not taken");
  await addPageScript(driver);
  // In batches: one WebDriver call must answer within the HTTP client's limit.
  const switchTimes = [];
  for (let done = 0; done < switches; done += BATCH) {
    const count = Math.min(BATCH, switches - done);
    const times = await driver.runAsync((p) => window.__quilloraSoak.switches(p), { big, small, count });
    if (times.thrown) throw new Error(`switching: ${times.thrown}`);
    switchTimes.push(...times);
  }
  const trips = [];
  for (let done = 0; done < rounds; done += BATCH) {
    const count = Math.min(BATCH, rounds - done);
    const times = await driver.runAsync((p) => window.__quilloraSoak.roundTrips(p), { dirPath: big.dirPath, count });
    if (times.thrown) throw new Error(`loading and saving: ${times.thrown}`);
    trips.push(...times);
  }
  return { pid, switchTimes, trips, alive: isRunning(pid) };
}

// The code a page script ends the program with when it ran to its end; a
// hand-over to another running instance would end with 0, a failing step
// ends with 3, a page loaded more often than the script expects with 4.
export const SCRIPT_DONE = 42;

// Runs the program without automation, with `script` added to its page.
// Resolves with how the program ended and what the page wrote to its
// console; `whileRunning` (optional) runs beside it with the program's pid
// and a getter of the output so far.
export function runWithPageScript({ script, env, timeout, whileRunning }) {
  const file = join(mkdtempSync("/tmp/quillora-page-script."), "script.js");
  writeFileSync(file, script);
  return new Promise((resolve, reject) => {
    const child = spawn(RUNNER, [file], { env, stdio: ["ignore", "pipe", "pipe"] });
    let output = "";
    const keep = (d) => (output = (output + d).slice(-8000));
    child.stdout.on("data", keep);
    child.stderr.on("data", keep);
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`the program did not end within ${timeout} ms: ${output}`));
    }, timeout);
    const watch = crashWatch(RUNNER);
    watch.crashed.catch((error) => {
      child.kill("SIGKILL");
      reject(error);
    });
    let side = Promise.resolve();
    if (whileRunning) {
      side = whileRunning(child.pid, () => output).catch((error) => {
        child.kill("SIGKILL");
        throw error;
      });
    }
    child.on("exit", (code, signal) => {
      clearTimeout(timer);
      watch.stop();
      side.then(() => resolve({ code, signal, output }), reject);
    });
  });
}

// Without automation: the session sets itself up, reloads once, runs and
// ends the program with SCRIPT_DONE.
export function soakWithoutAutomation({ root, big, switches, rounds, env, timeout }) {
  const params = JSON.stringify({ root, big, switches, rounds });
  const script = `${PAGE_SCRIPT}
(async () => {
  const soak = window.__quilloraSoak;
  const end = (code) => window.__QUILLORA__.invoke("plugin:process|exit", { code });
  const params = ${params};
  try {
    const phase = localStorage.getItem("soak.phase");
    if (phase === null) {
      const small = await soak.setUp(params);
      localStorage.setItem("soak.small", JSON.stringify(small));
      localStorage.setItem("soak.phase", "set up");
      location.reload();
      return;
    }
    if (phase !== "set up") return void end(4);
    localStorage.setItem("soak.phase", "running");
    const small = JSON.parse(localStorage.getItem("soak.small"));
    await soak.switches({ big: params.big, small, count: params.switches });
    await soak.roundTrips({ dirPath: params.big.dirPath, count: params.rounds });
    await end(${SCRIPT_DONE});
  } catch (error) {
    console.error("soak failed: " + (error && error.message ? error.message : error));
    await end(3);
  }
})();
`;
  return runWithPageScript({ script, env, timeout });
}

export function isRunning(pid) {
  try {
    return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, "utf8"));
  } catch {
    return false;
  }
}
