// The project list outlives a restart whatever the size of the books in it:
// with a 3-million-character folder project opened through "打开本地", a
// project created and one imported, a paragraph typed into the project the
// page alone keeps, then a quit and a new start, every project is listed,
// the paragraph is there and the project chosen last is the one open.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { waitFor } from "./webdriver.mjs";
import { findWindows, focusWindow, mapState, pictureSettled } from "./x11.mjs";
import { makeBigBook } from "./soak.mjs";
import { bodyText, clickButton, confirmDataRoot, dataRootDialog, freshHome, library, startProgram, typeIntoChapter } from "./workspace.mjs";

const TYPED = "临行前她把那封信又读了一遍，然后锁进了抽屉。";
const xdotool = (...args) => execFileSync("xdotool", args.map(String), { encoding: "utf8" });

const listedTitles = (driver) => driver.run(() => [...document.querySelectorAll("#project-chooser option")].map((o) => o.textContent));
const activeTitle = (driver) => driver.run(() => document.querySelector(".project-title")?.textContent.trim() ?? "");
const chosenId = (driver) => driver.run(() => document.querySelector("#project-chooser")?.value ?? "");
const storageWarning = (driver) => driver.run(() => document.querySelector(".storage-warning")?.textContent ?? "");

// Running, as opposed to ended or ended and not yet reaped.
function running(pid) {
  try {
    return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, "utf8"));
  } catch {
    return false;
  }
}

function viewable(id) {
  try {
    return mapState(id) === "IsViewable";
  } catch {
    return false; // gone meanwhile
  }
}

// "打开本地", then the folder typed into the native picker's location field.
async function openFolder(driver, dirPath) {
  assert.ok(await clickButton(driver, "打开本地"), "the open-folder button");
  const picker = await waitFor(() => findWindows("选择文件夹").find((w) => viewable(w.id)), {
    what: "the folder picker",
  });
  // No window manager runs: the picker gets the keyboard by a focus of its own.
  await focusWindow(picker.id);
  const shown = await pictureSettled(picker.id);
  xdotool("key", "ctrl+l");
  // The location field is drawn, then holds every character typed.
  const withField = await pictureSettled(picker.id, { before: shown });
  xdotool("type", "--delay", 5, dirPath);
  // The picker's own "选择" button, at its lower right corner, takes the
  // folder in the field; Return could take a completion the field offers.
  await pictureSettled(picker.id, { before: withField });
  const box = Object.fromEntries(xdotool("getwindowgeometry", "--shell", picker.id).trim().split("\n").map((l) => l.split("=")));
  xdotool("mousemove", Number(box.X) + Number(box.WIDTH) - 45, Number(box.Y) + Number(box.HEIGHT) - 22, "click", "1");
  await waitFor(() => !findWindows("选择文件夹").some((w) => viewable(w.id)), { what: "the picker to close" });
}

async function switchTo(driver, title) {
  const id = await driver.run((wanted) => {
    const option = [...document.querySelectorAll("#project-chooser option")].find((o) => o.textContent.startsWith(wanted + " "));
    return option?.value ?? null;
  }, title);
  assert.ok(id, `"${title}" in the project list`);
  const chooser = Object.values(await driver.cmd("POST", "/element", { using: "css selector", value: `#project-chooser option[value="${id}"]` }))[0];
  await driver.cmd("POST", `/element/${chooser}/click`, {});
  await waitFor(async () => (await activeTitle(driver)) === title, { what: `"${title}" shown` });
}

test("every project and what was typed survive a quit with a 3-million-character book open", { timeout: 300000 }, async () => {
  const book = makeBigBook();
  const { home, env } = freshHome();
  const source = join(home, "潮汐手记.txt");
  writeFileSync(source, "第一章 涨潮\n海水漫过了石阶。\n第二章 退潮\n礁石露了出来。\n");
  let driver = await startProgram(env);
  try {
    await dataRootDialog(driver);
    await confirmDataRoot(driver);
    const pageOnly = await activeTitle(driver);

    // Keys sent to the native picker under a busy X server now and then
    // reach it before its field is ready, and it answers with another
    // folder: the page then says the folder holds no project, and the
    // writer would simply pick again.
    for (let tries = 1; ; tries += 1) {
      await openFolder(driver, book.big.dirPath);
      const outcome = await waitFor(
        async () => {
          const alert = await driver.cmd("GET", "/alert/text").catch(() => null);
          if (alert !== null) return { alert };
          return (await activeTitle(driver)) === book.big.title ? { opened: true } : null;
        },
        { what: "the long book open", timeout: 60000 },
      );
      if (outcome.opened) break;
      assert.ok(tries < 3 && outcome.alert.startsWith("加载项目文件夹失败"), outcome.alert);
      await driver.cmd("POST", "/alert/accept", {});
    }

    // A new project in the data root, under the name the dialog suggests.
    assert.ok(await clickButton(driver, "新建小说"), "the new-project button");
    const created = await waitFor(() => driver.run(() => document.querySelector(".project-name-dialog input")?.value || null), {
      what: "the suggested name",
    });
    assert.ok(await clickButton(driver, "确认"), "the name dialog's confirm button");
    await waitFor(async () => (await activeTitle(driver)) === created, { what: "the new project shown" });

    await driver.run(() => document.querySelector('[title="智能分章或批量导入本地已有稿件 (.txt/.md)"]').click());
    await waitFor(async () => (await bodyText(driver)).includes("导入本地已有小说"), { what: "the import dialog" });
    const input = Object.values(await driver.cmd("POST", "/element", { using: "css selector", value: '.import-dialog input[type="file"]' }))[0];
    await driver.cmd("POST", `/element/${input}/value`, { text: source });
    await waitFor(() => driver.run(() => document.querySelectorAll(".import-row").length === 2), { what: "two chapters listed" });
    assert.ok(await clickButton(driver, "创建并导入新小说项目"));
    await waitFor(() => driver.cmd("GET", "/alert/text").catch(() => null), { what: "the import's message" });
    await driver.cmd("POST", "/alert/accept", {});
    await waitFor(async () => (await activeTitle(driver)) === "潮汐手记", { what: "the imported project shown" });
    // The library in local storage names it active at once, so a start now would open it.
    const imported = await library(driver);
    assert.equal(imported.projects.at(-1).title, "潮汐手记");
    assert.equal(imported.activeProjectId, imported.projects.at(-1).id, "the stored library names the imported project active");
    assert.equal(await chosenId(driver), imported.activeProjectId);

    await switchTo(driver, pageOnly);
    await typeIntoChapter(driver, TYPED);
    const saved = await waitFor(
      async () => {
        const text = await bodyText(driver);
        return ["✓ 已保存至物理文件", "⚠️ 写入失败"].find((label) => text.includes(label)) ?? null;
      },
      { what: "the save" },
    );
    const warning = await storageWarning(driver);
    const titles = await listedTitles(driver);
    assert.equal(titles.length, 4, titles.join(", "));
    // The writer goes back to the imported book and quits at once: no edit is left to save.
    await switchTo(driver, "潮汐手记");

    // The tray's "退出程序" cannot be clicked under Xvfb; a terminate request takes the same path.
    const pid = driver.programPid();
    process.kill(pid, "SIGTERM");
    await waitFor(() => !running(pid), { what: "the program to end", timeout: 20000 });
    await driver.stop();

    driver = await startProgram(env);
    await waitFor(async () => (await listedTitles(driver)).length === titles.length, { what: "the project list after the restart", timeout: 15000 }).catch(() => {});
    assert.deepEqual(await listedTitles(driver), titles);
    assert.ok(titles.some((t) => t.startsWith(book.big.title + " ")) && titles.some((t) => t.startsWith(created + " ")));
    // The project chosen last before the quit is the one open after it.
    assert.equal(await chosenId(driver), imported.activeProjectId);
    assert.equal((await library(driver)).activeProjectId, imported.activeProjectId);
    await switchTo(driver, pageOnly);
    await waitFor(async () => (await bodyText(driver)).includes(TYPED), { what: "the typed paragraph after the restart", timeout: 15000 });
    // The long book, kept in local storage without its texts, reads them back from its folder.
    await switchTo(driver, book.big.title);
    await waitFor(
      () => driver.run(() => (document.querySelector(".editor-pane .ProseMirror")?.textContent.length ?? 0) > 1000),
      { what: "the long book's chapter from its folder", timeout: 60000 },
    );
    assert.equal(saved, "✓ 已保存至物理文件");
    assert.equal(warning, "", "local storage took the library before the quit");
    assert.equal(await storageWarning(driver), "", "and takes it after the restart");
  } finally {
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
    rmSync(book.root, { recursive: true, force: true });
  }
});
