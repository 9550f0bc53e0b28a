// The project list outlives a restart whatever the size of the books in it:
// with a 3-million-character folder project opened through "打开本地", a
// project created and one imported, a paragraph typed into the project the
// page alone keeps, then a quit and a new start, every project is listed
// and the paragraph is there.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { waitFor } from "./webdriver.mjs";
import { findWindows, mapState } from "./x11.mjs";
import { makeBigBook } from "./soak.mjs";
import { bodyText, clickButton, confirmDataRoot, createProject, dataRootDialog, freshHome, startProgram, typeIntoChapter } from "./workspace.mjs";

const TYPED = "临行前她把那封信又读了一遍，然后锁进了抽屉。";
const xdotool = (...args) => execFileSync("xdotool", args.map(String), { encoding: "utf8" });

const listedTitles = (driver) => driver.run(() => [...document.querySelectorAll("#project-chooser option")].map((o) => o.textContent));
const activeTitle = (driver) => driver.run(() => document.querySelector(".project-title")?.textContent.trim() ?? "");
const storageWarning = (driver) => driver.run(() => document.querySelector(".storage-warning")?.textContent ?? "");

// Running, as opposed to ended or ended and not yet reaped.
function running(pid) {
  try {
    return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, "utf8"));
  } catch {
    return false;
  }
}

// "打开本地", then the folder typed into the native picker's location field.
async function openFolder(driver, dirPath) {
  assert.ok(await clickButton(driver, "打开本地"), "the open-folder button");
  const picker = await waitFor(() => findWindows("选择文件夹").find((w) => mapState(w.id) === "IsViewable"), {
    what: "the folder picker",
  });
  xdotool("windowactivate", "--sync", picker.id);
  xdotool("key", "--window", picker.id, "ctrl+l");
  xdotool("type", "--window", picker.id, "--delay", 5, dirPath);
  xdotool("key", "--window", picker.id, "Return");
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

    await openFolder(driver, book.big.dirPath);
    await waitFor(async () => (await activeTitle(driver)) === book.big.title, { what: "the long book open", timeout: 60000 });

    const created = await createProject(driver);

    await driver.run(() => document.querySelector('[title="智能分章或批量导入本地已有稿件 (.txt/.md)"]').click());
    await waitFor(async () => (await bodyText(driver)).includes("导入本地已有小说"), { what: "the import dialog" });
    const input = Object.values(await driver.cmd("POST", "/element", { using: "css selector", value: '.import-dialog input[type="file"]' }))[0];
    await driver.cmd("POST", `/element/${input}/value`, { text: source });
    await waitFor(() => driver.run(() => document.querySelectorAll(".import-row").length === 2), { what: "two chapters listed" });
    assert.ok(await clickButton(driver, "创建并导入新小说项目"));
    await waitFor(() => driver.cmd("GET", "/alert/text").catch(() => null), { what: "the import's message" });
    await driver.cmd("POST", "/alert/accept", {});
    await waitFor(async () => (await activeTitle(driver)) === "潮汐手记", { what: "the imported project shown" });

    await switchTo(driver, pageOnly);
    await typeIntoChapter(driver, TYPED);
    await waitFor(async () => (await bodyText(driver)).includes("✓ 已保存至物理文件"), { what: "the save" });
    assert.equal(await storageWarning(driver), "", "local storage took the library");
    const titles = await listedTitles(driver);
    assert.equal(titles.length, 4, titles.join(", "));

    // The tray's "退出程序" cannot be clicked under Xvfb; a terminate request takes the same path.
    const pid = driver.programPid();
    process.kill(pid, "SIGTERM");
    await waitFor(() => !running(pid), { what: "the program to end", timeout: 20000 });
    await driver.stop();

    driver = await startProgram(env);
    await waitFor(async () => (await listedTitles(driver)).length === titles.length, { what: "the project list after the restart", timeout: 15000 }).catch(() => {});
    assert.deepEqual(await listedTitles(driver), titles);
    assert.ok(titles.some((t) => t.startsWith(book.big.title + " ")) && titles.some((t) => t.startsWith(created.title + " ")));
    await waitFor(async () => (await bodyText(driver)).includes(TYPED), { what: "the typed paragraph after the restart", timeout: 15000 });
  } finally {
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
    rmSync(book.root, { recursive: true, force: true });
  }
});
