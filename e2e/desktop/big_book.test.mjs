// A big book in the real window: switching to and from a 3-million-character
// project and loading and saving it again and again must never bring the
// program down, with a WebDriver attached and without one; and when the
// page's web process dies, the window loads the page again with the
// writer's library.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { waitFor } from "./webdriver.mjs";
import { freshHome } from "./workspace.mjs";
import { webProcessesOf } from "./processes.mjs";
import { makeBigBook, runWithPageScript, RUNNER_STARTUP_LOG, SCRIPT_DONE, soakUnderWebDriver, soakWithoutAutomation } from "./soak.mjs";

const TYPED = "窗外的雨停了，她合上了日记。";

// Short counts here; `make bench` runs the full soak.
const ROUNDS = 6;
const SWITCHES = 6;

test("a big book survives switches and load/save round trips", { timeout: 900000 }, async (t) => {
  const book = makeBigBook();
  try {
    await t.test("under a WebDriver", async () => {
      const { home, env } = freshHome();
      try {
        const run = await soakUnderWebDriver({ ...book, switches: SWITCHES, rounds: ROUNDS, env });
        assert.equal(run.switchTimes.length, SWITCHES);
        assert.equal(run.trips.length, ROUNDS);
        assert.ok(run.alive, "the program still runs after the soak");
        // Saving what was loaded changes nothing: the last load is the first.
        assert.equal(run.trips.at(-1).chars, run.trips[0].chars);
      } finally {
        rmSync(home, { recursive: true, force: true });
      }
    });

    await t.test("without automation", async () => {
      const { home, env } = freshHome();
      try {
        const run = await soakWithoutAutomation({ ...book, switches: SWITCHES, rounds: ROUNDS, env, timeout: 600000 });
        assert.equal(run.signal, null, `ended by a signal: ${run.output}`);
        assert.equal(run.code, SCRIPT_DONE, `the page's session ran to its end: ${run.output}`);
      } finally {
        rmSync(home, { recursive: true, force: true });
      }
    });
  } finally {
    rmSync(book.root, { recursive: true, force: true });
  }
});

// Under a WebDriver a dead page ends the session, so this is tried without one.
test("when the page's web process dies, the page comes back with what was typed", { timeout: 180000 }, async () => {
  const { home, env } = freshHome();
  const root = join(home, "小说");
  const logBefore = existsSync(RUNNER_STARTUP_LOG) ? readFileSync(RUNNER_STARTUP_LOG, "utf8").length : 0;
  // Three loads of the page: set up, type and wait for the save, then (after
  // the test killed the web process) find the text again and end.
  const script = `(async () => {
  const LIBRARY = "scrivetaidwel.mvp.library";
  const TEXT = ${JSON.stringify(TYPED)};
  const invoke = (name, args) => window.__QUILLORA__.invoke(name, args);
  const end = (code) => invoke("plugin:process|exit", { code });
  const until = async (check, what) => {
    for (const stop = Date.now() + 60000; !check(); await new Promise((r) => setTimeout(r, 50)))
      if (Date.now() > stop) throw new Error("timed out waiting for " + what);
  };
  try {
    const phase = localStorage.getItem("crash.phase");
    if (phase === null) {
      const created = JSON.parse(await invoke("create_project_under_root", { rootDir: ${JSON.stringify(root)}, title: "雨夜" }));
      const project = { ...JSON.parse(created.stateJson), dirPath: created.dirPath };
      localStorage.setItem(LIBRARY, JSON.stringify({ activeProjectId: project.id, projects: [project] }));
      localStorage.setItem("scrivetaidwel.data.root", ${JSON.stringify(root)});
      localStorage.setItem("scrivetaidwel.data.root.confirmed", "true");
      localStorage.setItem("crash.phase", "set up");
      location.reload();
    } else if (phase === "set up") {
      await until(() => document.querySelector(".editor-pane .ProseMirror")?.editor, "the editor");
      const editor = document.querySelector(".editor-pane .ProseMirror").editor;
      editor.chain().focus("end").insertContent(TEXT).run();
      await until(() => document.body.innerText.includes("✓ 已保存至物理文件"), "the save");
      localStorage.setItem("crash.phase", "typed");
      console.log("typed and saved; the web process may go");
    } else if (phase === "typed") {
      localStorage.setItem("crash.phase", "back");
      // The library keeps the folder project; its text comes back from the folder.
      const library = JSON.parse(localStorage.getItem(LIBRARY));
      if (!library.projects.some((p) => p.title === "雨夜" && p.dirPath)) throw new Error("the library lost the project");
      await until(() => document.body.innerText.includes(TEXT), "the text after the reload");
      await end(${SCRIPT_DONE});
    } else {
      await end(4);
    }
  } catch (error) {
    console.error("crash test failed: " + (error && error.message ? error.message : error));
    await end(3);
  }
})();`;
  try {
    let killed = [];
    const run = await runWithPageScript({
      script,
      env,
      timeout: 120000,
      whileRunning: async (pid, output) => {
        await waitFor(() => output().includes("the web process may go"), { what: "the typed text to be saved", timeout: 90000 });
        killed = webProcessesOf(pid);
        for (const victim of killed) process.kill(victim, "SIGKILL");
      },
    });
    assert.ok(killed.length > 0, "the page had a web process");
    assert.equal(run.signal, null, run.output);
    assert.equal(run.code, SCRIPT_DONE, `the page came back with the text: ${run.output}`);
    assert.match(readFileSync(RUNNER_STARTUP_LOG, "utf8").slice(logBefore), /web process crashed; reloading the page/);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
