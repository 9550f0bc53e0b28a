// In the real window: the selection bubble over the text is gone once the
// window's rename prompt has closed.
import { test } from "node:test";
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { waitFor } from "./webdriver.mjs";
import { confirmDataRoot, createProject, dataRootDialog, freshHome, startProgram, typeIntoChapter } from "./workspace.mjs";

const element = async (driver, selector) =>
  Object.values(await driver.cmd("POST", "/element", { using: "css selector", value: selector }))[0];
const bubbleShown = (driver) => driver.run(() => document.querySelector(".selection-bubble") !== null);

test("the selection bubble is gone after the rename prompt closes", { timeout: 180000 }, async () => {
  const { home, env } = freshHome();
  try {
    const driver = await startProgram(env);
    try {
      await dataRootDialog(driver);
      await confirmDataRoot(driver);
      await createProject(driver);
      await typeIntoChapter(driver, "雨夜来信");
      // Shift+Home selects the line just typed.
      await driver.cmd("POST", `/element/${await element(driver, ".editor-pane .ProseMirror")}/value`, { text: "\uE008\uE011" });
      await waitFor(() => bubbleShown(driver), { what: "the selection bubble" });

      // The outline's menu, opened as a right click opens it; the click on
      // its entry is the window's own.
      await driver.run(() => {
        const row = document.querySelector(".binder-row.active");
        const box = row.getBoundingClientRect();
        row.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, button: 2, clientX: box.left + 20, clientY: box.top + 5 }));
      });
      await waitFor(() => driver.run(() => document.querySelector(".binder-menu") !== null), { what: "the outline's menu" });
      const rename = await waitFor(
        () => driver.run(() => [...document.querySelectorAll(".binder-menu button")].findIndex((b) => b.textContent.includes("重命名"))),
        { what: "the rename entry" },
      );
      assert.ok(rename >= 0);
      const buttons = Object.values(await driver.cmd("POST", "/elements", { using: "css selector", value: ".binder-menu button" })).map((e) => Object.values(e)[0]);
      await driver.cmd("POST", `/element/${buttons[rename]}/click`, {});
      const asked = await waitFor(async () => {
        try {
          return await driver.cmd("GET", "/alert/text");
        } catch {
          return null;
        }
      }, { what: "the rename prompt" });
      assert.match(asked, /重命名/);
      await driver.cmd("POST", "/alert/text", { text: "来信之章" });
      await driver.cmd("POST", "/alert/accept", {});
      await waitFor(() => driver.run(() => document.querySelector(".binder-row.active .row-title")?.textContent === "来信之章"), {
        what: "the new title",
      });
      assert.equal(await bubbleShown(driver), false);
    } finally {
      await driver.stop();
    }
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
