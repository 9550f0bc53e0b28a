// What the writer typed survives a quit and a restart in the real window,
// even when a chapter's file cannot be written: a title too long for one
// file name, and a folder standing where a chapter's file belongs.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, rmSync } from "node:fs";
import { basename, dirname, join } from "node:path";
import { waitFor } from "./webdriver.mjs";
import { bodyText, clickWhenReady, confirmDataRoot, createProject, dataRootDialog, freshHome, markdownFiles, startProgram, typeIntoChapter } from "./workspace.mjs";

const SAVED = "✓ 已保存至物理文件";
// Every failed save's label begins so; a folder in a file's place is neither a full disk nor a refused permission.
const FAILED = "⚠️ 写入失败";
// 90 Chinese characters: 270 bytes, over the 255 a file name may have.
const LONG_TITLE = "第一章" + "在那遥远的北方群山之间有一座终年积雪的古城".repeat(4) + "风雪夜归人";

const selectedTitle = (driver) => driver.run(() => document.querySelector(".binder-row.active .row-title")?.textContent ?? null);

async function select(driver, title) {
  await clickWhenReady(driver, ".binder-row .row-title", title);
  await waitFor(async () => (await selectedTitle(driver)) === title, { what: `"${title}" selected` });
}

async function addChapter(driver, expectedTitle) {
  await clickWhenReady(driver, ".binder-header button", "新建章节 (章)");
  await waitFor(async () => (await selectedTitle(driver)) === expectedTitle, { what: `"${expectedTitle}" selected` });
}

async function retitle(driver, title) {
  const field = Object.values(await driver.cmd("POST", "/element", { using: "css selector", value: ".manuscript-title" }))[0];
  await driver.cmd("POST", `/element/${field}/clear`, {});
  await driver.cmd("POST", `/element/${field}/value`, { text: title });
  await waitFor(async () => (await selectedTitle(driver)) === title, { what: "the new title in the outline" });
}

const waitForStatus = (driver, label) =>
  waitFor(async () => (await bodyText(driver)).includes(label), { what: `"${label}"`, timeout: 20000 });

const fileHolding = (dirPath, text) => markdownFiles(dirPath).find((f) => readFileSync(f, "utf8").includes(text));

// After a restart: each chapter, chosen in the outline, shows its text.
async function expectChapters(driver, chapters) {
  await waitFor(() => driver.run(() => document.querySelector(".binder-row") !== null), { what: "the outline" });
  for (const [title, text] of chapters) {
    await select(driver, title);
    await waitFor(async () => (await bodyText(driver)).includes(text), { what: `the text of "${title}"` });
  }
}

async function newProject(env) {
  const driver = await startProgram(env);
  await dataRootDialog(driver);
  await confirmDataRoot(driver);
  const { dirPath } = await createProject(driver);
  return { driver, dirPath };
}

test("a chapter with a 90-character title keeps its text and every later chapter's through a restart", { timeout: 240000 }, async () => {
  const { home, env } = freshHome();
  const chapters = [
    [LONG_TITLE, "北风卷地白草折。"],
    ["第2章 新章节", "胡天八月即飞雪。"],
    ["第3章 新章节", "忽如一夜春风来。"],
  ];
  try {
    const { driver, dirPath } = await newProject(env);
    try {
      await retitle(driver, LONG_TITLE);
      await typeIntoChapter(driver, chapters[0][1]);
      await addChapter(driver, chapters[1][0]);
      await typeIntoChapter(driver, chapters[1][1]);
      await addChapter(driver, chapters[2][0]);
      await typeIntoChapter(driver, chapters[2][1]);
      await waitForStatus(driver, SAVED);
      for (const [, text] of chapters) {
        await waitFor(() => fileHolding(dirPath, text), { what: `a file holding ${text}` });
      }
      const longFile = basename(fileHolding(dirPath, chapters[0][1]));
      assert.ok(Buffer.byteLength(longFile) <= 255, `${longFile} fits one file name`);
      assert.ok(longFile.startsWith("章_1_第一章") && longFile.endsWith(".md"), longFile);
      // The names a chapter had while its title was typed and its text began leave no file behind.
      assert.deepEqual(markdownFiles(dirPath).filter((f) => readFileSync(f, "utf8") === "").map((f) => basename(f)), []);
    } finally {
      await driver.stop();
    }

    const again = await startProgram(env);
    try {
      await expectChapters(again, chapters);
      assert.ok(!(await bodyText(again)).includes(FAILED));
    } finally {
      await again.stop();
    }
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});

test("a chapter whose file cannot be written loses nothing through a restart, nor do the chapters after it", { timeout: 240000 }, async () => {
  const { home, env } = freshHome();
  const first = ["第一章", "大漠孤烟直。"];
  const blocked = ["阻塞之章", "长河落日圆。"];
  const later = ["第3章 新章节", "萧关逢候骑。"];
  try {
    const { driver, dirPath } = await newProject(env);
    let blocker;
    try {
      await typeIntoChapter(driver, first[1]);
      await addChapter(driver, "第2章 新章节");
      await waitForStatus(driver, SAVED);
      await waitFor(() => fileHolding(dirPath, first[1]), { what: "the first chapter's file" });
      // A folder where the second chapter's file will belong once it is renamed.
      blocker = join(dirname(fileHolding(dirPath, first[1])), `章_2_${blocked[0]}.md`);
      mkdirSync(blocker);
      await retitle(driver, blocked[0]);
      await typeIntoChapter(driver, blocked[1]);
      await addChapter(driver, later[0]);
      await typeIntoChapter(driver, later[1]);
      await waitForStatus(driver, FAILED);
      await waitFor(() => fileHolding(dirPath, later[1]), { what: "the later chapter's file, written all the same" });
    } finally {
      await driver.stop();
    }

    // The folder still blocks: the page's copy is kept and the save fails again.
    let again = await startProgram(env);
    try {
      await expectChapters(again, [first, blocked, later]);
      await waitForStatus(again, FAILED);
    } finally {
      await again.stop();
    }

    // Once the writer removes the folder, the next save writes the chapter.
    rmSync(blocker, { recursive: true });
    again = await startProgram(env);
    try {
      await expectChapters(again, [first, blocked, later]);
      await clickWhenReady(again, ".top-actions button", "保存本地项目 (Ctrl+S)");
      await waitForStatus(again, SAVED);
      assert.equal(readFileSync(blocker, "utf8").includes(blocked[1]), true);
    } finally {
      await again.stop();
    }
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});

test("a folder project's world notes come back from its folder when the page's own copy has lost them", { timeout: 240000 }, async () => {
  const { home, env } = freshHome();
  const RULES = "灵力只在月圆之夜流转。";
  const RULES_FIELD = 'textarea[aria-label="⚔️ 世界观底层规则"]';
  const rulesShown = (driver) => driver.run((sel) => document.querySelector(sel)?.value ?? null, RULES_FIELD);
  try {
    const { driver } = await newProject(env);
    try {
      await clickWhenReady(driver, ".inspector-slot button", "全局规划");
      await waitFor(async () => (await rulesShown(driver)) !== null, { what: "the world rules field" });
      const field = Object.values(await driver.cmd("POST", "/element", { using: "css selector", value: RULES_FIELD }))[0];
      await driver.cmd("POST", `/element/${field}/value`, { text: RULES });
      await waitForStatus(driver, SAVED);
    } finally {
      await driver.stop();
    }

    const again = await startProgram(env);
    try {
      // What a page keeps when local storage refused a long book, or on
      // another machine: an older copy of the project without its notes.
      await again.run(() => {
        const stored = JSON.parse(localStorage.getItem("scrivetaidwel.mvp.library"));
        const project = stored.projects.find((p) => p.id === stored.activeProjectId);
        delete project.worldRules;
        project.updatedAt = "2000-01-01T00:00:00.000Z";
        localStorage.setItem("scrivetaidwel.mvp.library", JSON.stringify(stored));
      });
      await again.cmd("POST", "/refresh", {});
      await waitFor(() => again.run(() => document.querySelector(".app-shell") !== null), { what: "the reloaded workspace" });
      await clickWhenReady(again, ".inspector-slot button", "全局规划");
      await waitFor(async () => (await rulesShown(again)) === RULES, { what: "the world rules read back from the folder" });
    } finally {
      await again.stop();
    }
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
