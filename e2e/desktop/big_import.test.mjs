// A manuscript file of over 100 MB and more than 1,000 chapters imported in
// the real window: after the writer agrees to its size, it becomes a folder
// project under the data root with every chapter in its file, each paragraph
// with its own indent. On a data root too small for it the import fails with
// the reason and leaves the data root as it was.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { waitFor } from "./webdriver.mjs";
import { bodyText, clickButton, confirmDataRoot, dataRootDialog, endProgramsOf, freshHome, library, markdownFiles, startProgram } from "./workspace.mjs";

const CHAPTERS = 1050;
const LINES = 340;
const INDENT = "　　";

// Chapter i's paragraphs: each indented, the first naming its chapter.
const paragraphs = (i) => {
  const first = `${INDENT}雾从港口漫上来，这是第${i}章的第一段。`;
  const line = INDENT + "潮声一阵阵拍着石堤，灯塔的光在雾里转了一圈又一圈，".repeat(4);
  return [first, ...Array(LINES - 1).fill(line)];
};

function writeBook(dir) {
  const file = join(dir, "长夜港.txt");
  const chapters = Array.from({ length: CHAPTERS }, (_, k) => `第${k + 1}章 夜航${k + 1}\n${paragraphs(k + 1).join("\n")}\n`);
  writeFileSync(file, chapters.join(""));
  return file;
}

const elementId = async (driver, css) => Object.values(await driver.cmd("POST", "/element", { using: "css selector", value: css }))[0];
const alertText = (driver) => driver.cmd("GET", "/alert/text").catch(() => null);

// Opens the import dialog, chooses `file`, agrees to its size, waits for the
// preview and creates the project; returns the first message after that and
// the seconds from the click to it.
async function importBook(driver, file) {
  await driver.run(() => document.querySelector('[title="智能分章或批量导入本地已有稿件 (.txt/.md)"]').click());
  await waitFor(async () => (await bodyText(driver)).includes("导入本地已有小说"), { what: "the import dialog" });
  // The choice is answered once the question it asks is.
  const choosing = driver.cmd("POST", `/element/${await elementId(driver, '.import-dialog input[type="file"]')}/value`, { text: file });
  const question = await waitFor(() => alertText(driver), { what: "the question about the file's size" });
  assert.match(question, /^「长夜港\.txt」约 \d+ MB，超过了 50 MB。/);
  await driver.cmd("POST", "/alert/accept", {});
  await choosing;
  await waitFor(() => driver.run((n) => document.querySelectorAll(".import-row").length === n, CHAPTERS), {
    what: `${CHAPTERS} chapters listed`,
    timeout: 120000,
  });
  const started = Date.now();
  assert.ok(await clickButton(driver, "创建并导入新小说项目"));
  const message = await waitFor(() => alertText(driver), { what: "the import's message", timeout: 180000, interval: 250 });
  const seconds = (Date.now() - started) / 1000;
  await driver.cmd("POST", "/alert/accept", {});
  return { message, seconds };
}

test("a TXT of over 100 MB and 1,050 chapters becomes a folder project", { timeout: 420000 }, async () => {
  const source = mkdtempSync("/tmp/quillora-big-import.");
  const { home, env } = freshHome();
  try {
    const file = writeBook(source);
    const bytes = statSync(file).size;
    assert.ok(bytes >= 100 * 1024 * 1024, `the file holds ${bytes} bytes`);
    const driver = await startProgram(env);
    try {
      const root = await dataRootDialog(driver);
      await confirmDataRoot(driver);
      const { message, seconds } = await importBook(driver, file);
      console.log(`# ${Math.round(bytes / 1048576)} MB, ${CHAPTERS} chapters: imported in ${seconds.toFixed(1)} s`);
      assert.equal(message, `🎉 恭喜！已成功导入单文件并拆分为 ${CHAPTERS} 个章节项目！`);
      const imported = await waitFor(
        async () => {
          const lib = await library(driver);
          const active = lib?.projects.find((p) => p.id === lib.activeProjectId);
          return active?.title === "长夜港" && active.dirPath ? active : null;
        },
        { what: "the imported project, active, with its folder" },
      );
      assert.equal(imported.dirPath, join(root, "长夜港"));
      // The library keeps the folder project without its texts.
      assert.ok(imported.documents.every((d) => d.content === ""));

      const files = markdownFiles(imported.dirPath);
      assert.equal(files.length, CHAPTERS);
      const byName = new Map(files.map((f) => [f.slice(f.lastIndexOf("/") + 1), f]));
      for (const i of [1, 2, 500, 1049, CHAPTERS]) {
        const chapterFile = [...byName.keys()].find((name) => name.includes(`第${i}章 夜航${i}.md`));
        assert.ok(chapterFile, `chapter ${i} has its file`);
        assert.equal(readFileSync(byName.get(chapterFile), "utf8"), paragraphs(i).join("\n\n"), `chapter ${i}`);
      }
      // The folder's database holds every chapter: a search finds the last one.
      const hits = await driver.runAsync(async (dir) => window.__QUILLORA__.invoke("search_project", { dirPath: dir, query: "这是第1050章的第一段" }), imported.dirPath);
      assert.ok(hits.some((h) => h.title === `第${CHAPTERS}章 夜航${CHAPTERS}`), JSON.stringify(hits));
    } finally {
      await driver.stop();
    }
  } finally {
    endProgramsOf(home);
    rmSync(source, { recursive: true, force: true });
    rmSync(home, { recursive: true, force: true });
  }
});

test("an import that fills the data root's disk says why and leaves nothing behind", { timeout: 420000 }, async (t) => {
  const { home, env } = freshHome();
  const disk = join(home, "Documents");
  mkdirSync(disk);
  try {
    execFileSync("mount", ["-t", "tmpfs", "-o", "size=40m", "tmpfs", disk], { stdio: "pipe" });
  } catch (err) {
    rmSync(home, { recursive: true, force: true });
    const reason = String(err.stderr || err.message).trim();
    console.log(`# a 40 MB tmpfs cannot be mounted here (${reason}): the failed-import test did not run`);
    t.skip(`no tmpfs mount: ${reason}`);
    return;
  }
  const source = mkdtempSync("/tmp/quillora-big-import.");
  try {
    const file = writeBook(source);
    const driver = await startProgram(env);
    try {
      const root = await dataRootDialog(driver);
      assert.ok(root.startsWith(disk), `the suggested data root ${root} lies on the small disk`);
      await confirmDataRoot(driver);
      const before = readdirSync(root).sort();
      const projectsBefore = (await library(driver))?.projects.map((p) => p.id);
      const { message } = await importBook(driver, file);
      console.log(`# the message: ${JSON.stringify(message)}`);
      assert.match(message, /^导入失败：无法在数据目录中写入新项目文件夹。\n.*(磁盘|No space left on device)/s);
      assert.deepEqual(readdirSync(root).sort(), before, "the data root holds what it held before");
      assert.deepEqual((await library(driver))?.projects.map((p) => p.id), projectsBefore);
      // The dialog stays open with the book, for another try.
      assert.ok((await bodyText(driver)).includes("导入本地已有小说"));
    } finally {
      await driver.stop();
    }
  } finally {
    endProgramsOf(home);
    execFileSync("umount", [disk]);
    rmSync(source, { recursive: true, force: true });
    rmSync(home, { recursive: true, force: true });
  }
});
