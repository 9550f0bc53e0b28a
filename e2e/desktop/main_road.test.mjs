// The writer's main road in the real window: confirm a data root, create a
// project, type into its first chapter, wait for the save, find the text on
// disk, quit, start again and find the project and its text back.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { waitFor } from "./webdriver.mjs";
import {
  DATA_ROOT_HEADING,
  bodyText,
  confirmDataRoot,
  createProject,
  dataRootDialog,
  library,
  markdownFiles,
  startProgram,
  typeIntoChapter,
} from "./workspace.mjs";

const TEXT = "雨夜里有人敲门。";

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
    const root = await dataRootDialog(driver);
    assert.ok(root.startsWith("/"), `a suggested folder: ${root}`);
    await confirmDataRoot(driver);
    assert.ok(statSync(root).isDirectory(), "the data root was prepared on disk");

    // A new project in the data root.
    const created = await createProject(driver);
    dirPath = created.dirPath;
    assert.ok(dirPath.startsWith(root), `${dirPath} lies in ${root}`);
    assert.ok(existsSync(join(dirPath, "project.sqlite")));

    // Type into the first chapter and wait for the save.
    await typeIntoChapter(driver, TEXT);
    await waitFor(async () => (await bodyText(driver)).includes("✓ 已保存至物理文件"), { what: "the save", timeout: 15000 });

    const markdown = markdownFiles(dirPath);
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
    assert.ok(!text.includes(DATA_ROOT_HEADING), "the confirmed data root is remembered");
    const lib = await library(driver);
    const active = lib.projects.find((p) => p.id === lib.activeProjectId);
    assert.equal(active.dirPath, dirPath);
  } finally {
    await driver.stop();
  }
});
