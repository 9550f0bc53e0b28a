// In the real window: text typed beside a tracked deletion is the writer's
// own, on disk and after the change is accepted.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, rmSync } from "node:fs";
import { waitFor } from "./webdriver.mjs";
import { clickWhenReady, confirmDataRoot, createProject, dataRootDialog, freshHome, markdownFiles, startProgram, typeIntoChapter } from "./workspace.mjs";

const HOME_KEY = "\uE011";
const END_KEY = "\uE010";
const SHIFT = "\uE008";

const element = async (driver, selector) =>
  Object.values(await driver.cmd("POST", "/element", { using: "css selector", value: selector }))[0];
const keys = async (driver, text) =>
  driver.cmd("POST", `/element/${await element(driver, ".editor-pane .ProseMirror")}/value`, { text });
const fileHolding = (dirPath, line) =>
  waitFor(() => markdownFiles(dirPath).find((f) => readFileSync(f, "utf8").split("\n").includes(line)), {
    what: `a chapter file holding ${line}`,
    timeout: 20000,
  });

test("text typed at both edges of a tracked deletion stays plain and survives accepting it", { timeout: 180000 }, async () => {
  const { home, env } = freshHome();
  try {
    const driver = await startProgram(env);
    try {
      await dataRootDialog(driver);
      await confirmDataRoot(driver);
      const { dirPath } = await createProject(driver);
      await typeIntoChapter(driver, "风从河面上吹过来。");
      await keys(driver, SHIFT + HOME_KEY);
      await clickWhenReady(driver, "button", "修订：删除痕迹");
      await fileHolding(dirPath, "<del>风从河面上吹过来。</del>");

      await keys(driver, HOME_KEY + "我写的。" + END_KEY + "尾声");
      await fileHolding(dirPath, "我写的。<del>风从河面上吹过来。</del>尾声");

      await driver.cmd("POST", `/element/${await element(driver, ".editor-pane del")}/click`, {});
      await clickWhenReady(driver, "button", "接受修改");
      const file = await fileHolding(dirPath, "我写的。尾声");
      assert.ok(!readFileSync(file, "utf8").includes("<del>"));
    } finally {
      await driver.stop();
    }
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
