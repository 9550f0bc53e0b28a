// The writer's main road in the real window: confirm a data root, create a
// project, type into its first chapter, wait for the save, find the text on
// disk, quit, start again and find the project and its text back.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { Driver, waitFor } from "./webdriver.mjs";

const BIN = process.env.QUILLORA_BIN;
const TEXT = "雨夜里有人敲门。";

const bodyText = (driver) => driver.run(() => document.body.innerText);
const clickButton = (driver, label) =>
  driver.run((text) => {
    const button = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === text && !b.disabled);
    button?.click();
    return Boolean(button);
  }, label);
const library = (driver) => driver.run(() => JSON.parse(localStorage.getItem("scrivetaidwel.mvp.library") ?? "null"));

async function startProgram() {
  const driver = await Driver.start();
  // The program of an earlier session may still be ending; until it has, a
  // new launch would hand over to it instead of opening a window.
  await waitFor(
    async () => {
      try {
        await driver.newSession(BIN);
        return true;
      } catch {
        return false;
      }
    },
    { what: "a new program", timeout: 20000, interval: 500 },
  );
  await waitFor(() => driver.run(() => document.querySelector(".app-shell") !== null), { what: "the workspace" });
  return driver;
}

function filesUnder(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? filesUnder(join(dir, e.name)) : [join(dir, e.name)],
  );
}

function documentsInDatabase(file) {
  const script = "import sqlite3,sys,json; c=sqlite3.connect(sys.argv[1]); print(json.dumps([r[0] for r in c.execute('select title from binder_items')]))";
  const run = spawnSync("python3", ["-c", script, file], { encoding: "utf8" });
  assert.equal(run.status, 0, run.stderr);
  return JSON.parse(run.stdout);
}

test("confirm a data root, create a project, write, quit, start again: the text is back", { timeout: 180000 }, async () => {
  let driver = await startProgram();
  let dirPath;
  try {
    // First start: the data-root dialog with the suggested folder.
    await waitFor(async () => (await bodyText(driver)).includes("设置小说数据保存目录"), { what: "the data-root dialog" });
    const root = await driver.run(() => document.querySelector(".data-root-path")?.textContent ?? "");
    assert.ok(root.startsWith("/"), `a suggested folder: ${root}`);
    assert.ok(await clickButton(driver, "确认使用此目录"));
    await waitFor(async () => !(await bodyText(driver)).includes("设置小说数据保存目录"), { what: "the dialog to close" });
    assert.ok(statSync(root).isDirectory(), "the data root was prepared on disk");

    // A new project in the data root.
    assert.ok(await clickButton(driver, "新建小说"));
    await waitFor(async () => (await bodyText(driver)).includes("✨ 创建新小说"), { what: "the name dialog" });
    assert.ok(await clickButton(driver, "确认"));
    const created = await waitFor(async () => {
      const lib = await library(driver);
      return lib?.projects.length === 2 ? lib.projects.find((p) => p.id === lib.activeProjectId) : null;
    }, { what: "the new project in the stored library" });
    dirPath = created.dirPath;
    assert.ok(dirPath.startsWith(root), `${dirPath} lies in ${root}`);
    assert.ok(existsSync(join(dirPath, "project.sqlite")));

    // Type into the first chapter and wait for the save.
    await waitFor(() => driver.run(() => document.querySelector(".editor-pane .ProseMirror") !== null), { what: "the editor" });
    const editor = Object.values(await driver.cmd("POST", "/element", { using: "css selector", value: ".editor-pane .ProseMirror" }))[0];
    await driver.cmd("POST", `/element/${editor}/click`, {});
    await driver.cmd("POST", `/element/${editor}/value`, { text: TEXT });
    await waitFor(async () => (await bodyText(driver)).includes("✓ 已保存至物理文件"), { what: "the save", timeout: 15000 });

    const markdown = filesUnder(join(dirPath, "manuscript")).filter((f) => f.endsWith(".md"));
    assert.ok(
      markdown.some((f) => readFileSync(f, "utf8").includes(TEXT)),
      `a manuscript file holds the text: ${markdown.join(", ")}`,
    );
    assert.ok(documentsInDatabase(join(dirPath, "project.sqlite")).includes("第一章"));
  } finally {
    await driver.stop();
  }

  // Quit and start again.
  driver = await startProgram();
  try {
    await waitFor(async () => (await bodyText(driver)).includes(TEXT), { what: "the text after a restart", timeout: 15000 });
    const text = await bodyText(driver);
    assert.ok(!text.includes("设置小说数据保存目录"), "the confirmed data root is remembered");
    const lib = await library(driver);
    const active = lib.projects.find((p) => p.id === lib.activeProjectId);
    assert.equal(active.dirPath, dirPath);
  } finally {
    await driver.stop();
  }
});
