// A data root on a small disk that fills up while the writer types: the
// save label says the disk is full and names the project folder; once space
// is back, with no key pressed, the label turns to saved and the text is in
// the chapter file.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { closeSync, mkdirSync, openSync, readFileSync, rmSync, writeSync } from "node:fs";
import { join } from "node:path";
import { waitFor } from "./webdriver.mjs";
import { bodyText, confirmDataRoot, createProject, dataRootDialog, freshHome, markdownFiles, startProgram, typeIntoChapter } from "./workspace.mjs";

const SAVED = "✓ 已保存至物理文件";

// Writes one file until the disk it is on refuses another byte.
function fillDisk(file) {
  const fd = openSync(file, "w");
  const block = Buffer.alloc(64 * 1024, 120);
  try {
    for (;;) writeSync(fd, block);
  } catch (err) {
    if (err.code !== "ENOSPC") throw err;
  } finally {
    closeSync(fd);
  }
  // The last partial block: whatever room a smaller write still finds.
  const tail = openSync(file, "a");
  try {
    for (;;) writeSync(tail, Buffer.alloc(512, 120));
  } catch (err) {
    if (err.code !== "ENOSPC") throw err;
  } finally {
    closeSync(tail);
  }
}

const saveLabel = (driver) => driver.run(() => document.querySelector('[data-testid="save-state"]')?.textContent ?? "");

test("a full disk is named in the save label with the folder, and the label clears by itself once space is back", { timeout: 240000 }, async (t) => {
  const { home, env } = freshHome();
  const disk = join(home, "Documents");
  mkdirSync(disk);
  try {
    execFileSync("mount", ["-t", "tmpfs", "-o", "size=5m", "tmpfs", disk], { stdio: "pipe" });
  } catch (err) {
    rmSync(home, { recursive: true, force: true });
    const reason = String(err.stderr || err.message).trim();
    console.log(`# a 5 MB tmpfs cannot be mounted here (${reason}): the full-disk test did not run`);
    t.skip(`no tmpfs mount: ${reason}`);
    return;
  }
  const filler = join(disk, "filler");
  try {
    const driver = await startProgram(env);
    try {
      const root = await dataRootDialog(driver);
      assert.ok(root.startsWith(disk), `the suggested data root ${root} lies on the small disk`);
      await confirmDataRoot(driver);
      const { dirPath } = await createProject(driver);
      await typeIntoChapter(driver, "雪落无声。");
      await waitFor(async () => (await saveLabel(driver)) === SAVED, { what: "the first save", timeout: 20000 });

      fillDisk(filler);
      await typeIntoChapter(driver, "满盘之时写下的字。");
      const full = `⚠️ 写入失败：磁盘空间不足（${dirPath}）`;
      await waitFor(async () => (await saveLabel(driver)) === full, { what: `the label "${full}"`, timeout: 20000 });

      // Space is back; no key is pressed.
      rmSync(filler);
      await waitFor(async () => (await saveLabel(driver)) === SAVED, { what: "the label cleared to saved", timeout: 30000 });
      const chapter = markdownFiles(dirPath).find((f) => readFileSync(f, "utf8").includes("满盘之时写下的字。"));
      assert.ok(chapter, "the text typed on the full disk is in a chapter file");
      assert.ok(readFileSync(chapter, "utf8").includes("雪落无声。"), "the text typed before stays with it");
      assert.ok(!(await bodyText(driver)).includes("⚠️ 写入失败"));
    } finally {
      await driver.stop();
    }
  } finally {
    rmSync(filler, { force: true });
    execFileSync("umount", ["-l", disk]);
    rmSync(home, { recursive: true, force: true });
  }
});
