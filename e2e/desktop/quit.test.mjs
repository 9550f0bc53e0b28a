// Quitting with an edit not yet saved: the program writes it before it ends,
// and never waits long. The tray's quit cannot be clicked under Xvfb; a
// terminate request takes the same path.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { waitFor } from "./webdriver.mjs";
import { confirmDataRoot, createProject, dataRootDialog, filesUnder, freshHome, markdownFiles, startProgram, typeIntoChapter } from "./workspace.mjs";
import { makeBigBook, runWithPageScript } from "./soak.mjs";
import { folderWorkBusy, webProcessesOf } from "./processes.mjs";
import { findWindows, mapState, shootWindow } from "./x11.mjs";

const TEXT = "临走前写下的最后一句。";

// Running, as opposed to ended or ended and not yet reaped.
function running(pid) {
  try {
    return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, "utf8"));
  } catch {
    return false;
  }
}

test("an edit typed just before a terminate request reaches its Markdown file", { timeout: 120000 }, async () => {
  const { home, env } = freshHome();
  const driver = await startProgram(env);
  try {
    await dataRootDialog(driver);
    await confirmDataRoot(driver);
    const { dirPath } = await createProject(driver);
    const pid = driver.programPid();
    assert.ok(pid && running(pid), "the program's process");

    await typeIntoChapter(driver, TEXT);
    // At once: well inside the half second the page waits before it saves.
    process.kill(pid, "SIGTERM");
    const asked = Date.now();
    // The page's save answers within the 5 s limit; the rest is slack for a busy machine.
    await waitFor(() => !running(pid), { what: "the program to end", timeout: 20000 });
    assert.ok(Date.now() - asked < 20000, "quitting is bounded");

    const markdown = markdownFiles(dirPath);
    assert.ok(
      markdown.some((f) => readFileSync(f, "utf8").includes(TEXT)),
      `a manuscript file holds the text: ${markdown.map((f) => `${f}: ${readFileSync(f, "utf8")}`).join("; ")}`,
    );
  } finally {
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
  }
});

test("a page that never finishes writing does not keep the program from ending", { timeout: 60000 }, async () => {
  const { home, env } = freshHome();
  const driver = await startProgram(env);
  try {
    await driver.run(() => {
      // Held by the page, as a real save in progress is, so it is not collected.
      window.__neverSettles = new Promise(() => {});
      window.__quilloraFlushBeforeQuit = () => window.__neverSettles;
    });
    const pid = driver.programPid();
    process.kill(pid, "SIGTERM");
    const asked = Date.now();
    await sleep(3000);
    assert.ok(running(pid), "the program waits for the page a while");
    // The 5 s limit, plus slack for a busy machine.
    await waitFor(() => !running(pid), { what: "the program to end", timeout: 20000 });
    const waited = Date.now() - asked;
    assert.ok(waited >= 4500 && waited < 20000, `ended after ${waited} ms`);
  } finally {
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
  }
});

test("a terminate request while the long book is being saved writes every edit and ends", { timeout: 600000 }, async () => {
  const book = makeBigBook();
  const { home, env } = freshHome();
  const driver = await startProgram(env);
  try {
    const pid = driver.programPid();
    // A confirmed data root and a library naming the book's folder, whose
    // state wins over this old copy once the page loads it.
    await driver.run(
      (root, id, dir) => {
        localStorage.setItem("scrivetaidwel.data.root", root);
        localStorage.setItem("scrivetaidwel.data.root.confirmed", "true");
        // The first-run guide would stand over the editor.
        localStorage.setItem("scrivetaidwel.onboarding.completed", "true");
        const project = { id, title: "", dirPath: dir, updatedAt: "2000-01-01T00:00:00.000Z", binder: [], documents: [], selectedItemId: null };
        localStorage.setItem("scrivetaidwel.mvp.library", JSON.stringify({ activeProjectId: id, projects: [project] }));
      },
      book.root,
      book.big.id,
      book.big.dirPath,
    );
    await driver.cmd("POST", "/refresh", {});
    await waitFor(() => driver.run(() => (document.querySelector(".editor-pane .ProseMirror")?.textContent.length ?? 0) > 1000), {
      what: "a chapter of the book",
      timeout: 240000,
    });

    const before = "保存开始前写下的话。";
    const during = "保存进行时又写下的话。";
    await typeIntoChapter(driver, before);
    // The save 500 ms after the last key: once the back end works on the
    // folder, more keys, then the terminate request at once.
    await waitFor(() => folderWorkBusy(pid), { what: "the folder save to run", timeout: 60000, interval: 5 });
    // The words go in at once, as a paste would, so that the save is most
    // likely still running; the request is sent the moment the folder work
    // is seen running (this save's, or the next one's if this one ended).
    await driver.run((text) => document.querySelector(".editor-pane .ProseMirror").editor.commands.insertContent(text), during);
    await waitFor(() => folderWorkBusy(pid) && (process.kill(pid, "SIGTERM"), true), {
      what: "a folder save running when the terminate request is sent",
      timeout: 60000,
      interval: 1,
    });
    await waitFor(() => !running(pid), { what: "the program to end", timeout: 120000 });

    const texts = filesUnder(join(book.big.dirPath, "manuscript")).filter((f) => f.endsWith(".md")).map((f) => readFileSync(f, "utf8"));
    const chapter = texts.find((t) => t.includes(before));
    assert.ok(chapter, "the words typed before the save are in a chapter file");
    const at = chapter.indexOf(during);
    assert.ok(at >= 0, `the words typed during the save are in the same file: ${chapter.slice(Math.max(0, chapter.indexOf(before) - 40), chapter.indexOf(before) + 80)}`);
  } finally {
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
    rmSync(book.root, { recursive: true, force: true });
  }
});

// Under a WebDriver a dead page ends the session, so this runs without one.
test("a terminate request ends the program while the notice of a dead page is open", { timeout: 180000 }, async () => {
  const { home, env } = freshHome();
  const root = join(home, "小说");
  // Set up and reload; type until the test kills the web process; in the
  // reloaded page, only report the notices the page gives.
  const script = `(async () => {
  const LIBRARY = "scrivetaidwel.mvp.library";
  const invoke = (name, args) => window.__QUILLORA__.invoke(name, args);
  const shown = window.alert;
  window.alert = (text) => {
    console.log("NOTICE " + text);
    return shown.call(window, text);
  };
  const phase = localStorage.getItem("notice.phase");
  if (phase === null) {
    const created = JSON.parse(await invoke("create_project_under_root", { rootDir: ${JSON.stringify(root)}, title: "雨夜" }));
    const project = { ...JSON.parse(created.stateJson), dirPath: created.dirPath };
    localStorage.setItem(LIBRARY, JSON.stringify({ activeProjectId: project.id, projects: [project] }));
    localStorage.setItem("scrivetaidwel.data.root", ${JSON.stringify(root)});
    localStorage.setItem("scrivetaidwel.data.root.confirmed", "true");
    localStorage.setItem("scrivetaidwel.onboarding.completed", "true");
    localStorage.setItem("notice.phase", "set up");
    location.reload();
  } else if (phase === "set up") {
    localStorage.setItem("notice.phase", "typing");
    for (let stop = Date.now() + 60000; !document.querySelector(".editor-pane .ProseMirror")?.editor; await new Promise((r) => setTimeout(r, 50)))
      if (Date.now() > stop) return console.error("no editor");
    const editor = document.querySelector(".editor-pane .ProseMirror").editor;
    let typed = 0;
    // Keys faster than the page saves: the chapter always has unsent words.
    setInterval(() => {
      editor.chain().focus("end").insertContent("雨").run();
      if (++typed === 5) console.log("typing");
    }, 100);
  }
})();`;
  try {
    let waited = null;
    let notice = false;
    const run = await runWithPageScript({
      script,
      env,
      timeout: 150000,
      whileRunning: async (pid, output) => {
        await waitFor(() => output().includes("typing"), { what: "the page to type", timeout: 90000 });
        for (const victim of webProcessesOf(pid)) process.kill(victim, "SIGKILL");
        await waitFor(() => output().includes("NOTICE 编辑页面意外退出并已重新载入"), { what: "the notice", timeout: 90000 });
        const main = await waitFor(() => findWindows("Quillora").find((w) => w.width === 1280 && w.height === 820), { what: "the main window" });
        notice = await waitFor(() => findWindows("Quillora").some((w) => w.id !== main.id && mapState(w.id) === "IsViewable"), {
          what: "the notice's dialog",
        });
        shootWindow(main.id, "web-process-notice");
        process.kill(pid, "SIGTERM");
        const asked = Date.now();
        await waitFor(() => !running(pid), { what: "the program to end with the notice open", timeout: 20000 });
        waited = Date.now() - asked;
      },
    });
    assert.ok(notice, "the notice was on screen");
    assert.equal(run.signal, null, run.output);
    assert.equal(run.code, 0, `a quit: ${run.output}`);
    // Well within the 5 s the program waits for a quiet page.
    assert.ok(waited < 5000, `ended ${waited} ms after the request`);
    console.log(`ended ${waited} ms after the terminate request, the notice open`);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});

test("a terminate request ends the program while the folder picker is open", { timeout: 60000 }, async () => {
  const { home, env } = freshHome();
  const driver = await startProgram(env);
  try {
    const pid = driver.programPid();
    await driver.run(() => {
      window.__QUILLORA__.invoke("select_directory", {});
    });
    await waitFor(() => findWindows("选择文件夹").some((w) => mapState(w.id) === "IsViewable"), { what: "the folder picker" });
    process.kill(pid, "SIGTERM");
    const asked = Date.now();
    await waitFor(() => !running(pid), { what: "the program to end with the picker open", timeout: 20000 });
    const waited = Date.now() - asked;
    assert.ok(waited < 5000, `ended ${waited} ms after the request`);
    console.log(`ended ${waited} ms after the terminate request, the folder picker open`);
  } finally {
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
  }
});
