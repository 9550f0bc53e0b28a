// The page's alert, confirm and prompt in the real window: the shell's own
// dialogs, titled "Quillora" with 确定 / 取消, above the main window, and
// the page waits for the answer. A WebDriver can read and answer them too.
import { test } from "node:test";
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { setTimeout as sleep } from "node:timers/promises";
import { waitFor } from "./webdriver.mjs";
import { freshHome, startProgram } from "./workspace.mjs";
import { findWindows, keyTo, mapState, shootWindow } from "./x11.mjs";

const viewable = (w) => {
  try {
    return mapState(w.id) === "IsViewable";
  } catch {
    return false; // destroyed meanwhile
  }
};
const mainWindow = () => findWindows("Quillora").find((w) => w.width === 1280 && w.height === 820 && viewable(w));
const dialogs = (main) => findWindows("Quillora").filter((w) => w.id !== main.id && viewable(w));

// Opens a page dialog from a timer (the script returns first) and waits for
// the shell's dialog window; the page records what the dialog gave back.
async function open(driver, main, kind, ...args) {
  await driver.run(
    (k, a) => {
      window.__answers ??= [];
      setTimeout(() => window.__answers.push(window[k](...a) ?? null), 0);
    },
    kind,
    args,
  );
  const [box] = await waitFor(() => {
    const found = dialogs(main);
    return found.length === 1 ? found : null;
  }, { what: `the shell's ${kind} dialog` });
  assert.ok(box.width < main.width && box.height < main.height, `a dialog, not a window: ${JSON.stringify(box)}`);
  return box;
}

async function closed(driver, main, count) {
  await waitFor(() => dialogs(main).length === 0, { what: "the dialog to close" });
  return waitFor(async () => {
    const answers = await driver.run(() => window.__answers);
    return answers.length === count ? answers : null;
  }, { what: "the page to go on" });
}

test("alert, confirm and prompt are the shell's dialogs, answered by the writer or a driver", { timeout: 120000 }, async () => {
  const { home, env } = freshHome();
  const driver = await startProgram(env);
  try {
    const main = await waitFor(mainWindow, { what: "the main window at 1280 x 820" });
    // The page drawn on the screen, for the pictures to show it behind the dialogs.
    await driver.runAsync(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    await sleep(1000);

    // alert: the writer presses Enter (确定).
    const alertBox = await open(driver, main, "alert", "所选文件夹不是小说项目。");
    shootWindow(main.id, "page-dialog-alert");
    assert.equal(await driver.cmd("GET", "/alert/text"), "所选文件夹不是小说项目。");
    keyTo(alertBox.id, "Return");
    assert.deepEqual(await closed(driver, main, 1), [null]);

    // confirm: Escape answers as 取消, Enter as 确定; a driver may accept.
    const confirmBox = await open(driver, main, "confirm", "确定删除这一章吗？");
    shootWindow(main.id, "page-dialog-confirm");
    keyTo(confirmBox.id, "Escape");
    assert.deepEqual(await closed(driver, main, 2), [null, false]);
    const confirmAgain = await open(driver, main, "confirm", "确定删除这一章吗？");
    keyTo(confirmAgain.id, "Return");
    assert.deepEqual(await closed(driver, main, 3), [null, false, true]);
    await open(driver, main, "confirm", "确定删除这一章吗？");
    await driver.cmd("POST", "/alert/accept", {});
    assert.deepEqual((await closed(driver, main, 4)).at(-1), true);

    // prompt: its default text comes back on Enter; a driver may type.
    const promptBox = await open(driver, main, "prompt", "新章节名称", "第一章");
    shootWindow(main.id, "page-dialog-prompt");
    keyTo(promptBox.id, "Return");
    assert.equal((await closed(driver, main, 5)).at(-1), "第一章");
    await open(driver, main, "prompt", "新章节名称", "第一章");
    await driver.cmd("POST", "/alert/text", { text: "来信之章" });
    await driver.cmd("POST", "/alert/accept", {});
    assert.equal((await closed(driver, main, 6)).at(-1), "来信之章");
    await open(driver, main, "prompt", "新章节名称", "第一章");
    await driver.cmd("POST", "/alert/dismiss", {});
    assert.equal((await closed(driver, main, 7)).at(-1), null);
  } finally {
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
  }
});
