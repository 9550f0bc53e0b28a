// Right clicks in the real window, with real X input: the web engine shows
// no menu of its own outside the text; in the text its menu holds only the
// editing entries; the page's own menus (a sidebar row's) still open.
import { test } from "node:test";
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { setTimeout as sleep } from "node:timers/promises";
import { waitFor } from "./webdriver.mjs";
import { confirmDataRoot, createProject, dataRootDialog, freshHome, startProgram, typeIntoChapter } from "./workspace.mjs";
import { findWindows, keyTo, menuWindows, rightClickAt, shootWindow } from "./x11.mjs";

test("the engine's menu appears only in the text, and the page's own menus still open", { timeout: 120000 }, async () => {
  const { home, env } = freshHome();
  const driver = await startProgram(env);
  try {
    await dataRootDialog(driver);
    await confirmDataRoot(driver);
    await createProject(driver);
    await typeIntoChapter(driver, "雨停了，她合上了日记。");
    const main = findWindows("Quillora").find((w) => w.width === 1280 && w.height === 820);
    assert.ok(main, "the main window at 1280 x 820");
    const at = shootWindow(main.id, "context-menu-before");
    // The centre of the first element matching `selector`, on the screen.
    const centre = async (selector) => {
      const r = await driver.run((s) => {
        const box = document.querySelector(s).getBoundingClientRect();
        return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
      }, selector);
      return { x: at.x + r.x, y: at.y + r.y };
    };
    const none = menuWindows();

    // Outside the text: the top bar and the sidebar's header.
    for (const selector of [".top-bar", ".binder-header"]) {
      const p = await centre(selector);
      rightClickAt(p.x, p.y);
      await sleep(1000);
      assert.deepEqual(menuWindows(), none, `no menu on a right click in ${selector}`);
      assert.equal(await driver.run(() => location.href), "app://main/index.html", "the page stayed");
    }

    // In the text: a menu.
    const text = await centre(".editor-pane .ProseMirror p");
    rightClickAt(text.x, text.y);
    const menu = await waitFor(() => {
      const open = menuWindows().filter((id) => !none.includes(id));
      return open.length ? open : null;
    }, { what: "the editing menu" });
    await sleep(300);
    shootWindow(main.id, "context-menu-text");
    keyTo(menu[0], "Escape");
    await waitFor(() => menuWindows().length === none.length, { what: "the menu to close" });

    // A sidebar row: the page's own menu, and no engine menu beside it.
    const row = await centre(".binder-row");
    rightClickAt(row.x, row.y);
    await waitFor(() => driver.run(() => document.querySelector(".binder-menu") !== null), { what: "the page's row menu" });
    // Time for the view to draw it, for the picture.
    await sleep(1500);
    assert.deepEqual(menuWindows(), none, "only the page's menu");
    shootWindow(main.id, "context-menu-row");
  } finally {
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
  }
});
