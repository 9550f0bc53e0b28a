// Quitting with an edit not yet saved: the program writes it before it ends,
// and never waits long. The tray's quit cannot be clicked under Xvfb; a
// terminate request takes the same path.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, rmSync } from "node:fs";
import { setTimeout as sleep } from "node:timers/promises";
import { waitFor } from "./webdriver.mjs";
import { confirmDataRoot, createProject, dataRootDialog, freshHome, markdownFiles, startProgram, typeIntoChapter } from "./workspace.mjs";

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
