// The real program: a new folder project grows to two volumes, three units
// and six chapters through the outline sidebar, is saved, and its manuscript
// folders and files appear on disk under the names the outline gives them.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readdirSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { Driver, waitFor } from "./webdriver.mjs";
import { clickWhenReady } from "./workspace.mjs";

const BIN = process.env.QUILLORA_BIN;
let driver;

before(async () => {
  driver = await Driver.start();
  await driver.newSession(BIN);
  await waitFor(() => driver.run(() => document.querySelector(".app-shell") !== null), { what: "the workspace" });
  // No first-run guide in the way.
  await driver.run(() => localStorage.setItem("scrivetaidwel.onboarding.completed", "true"));
  await driver.cmd("POST", "/refresh", {});
  await waitFor(() => driver.run(() => document.querySelector(".app-shell") !== null), { what: "the reloaded workspace" });
});

after(async () => {
  await driver?.stop();
});

async function openRowMenu(title) {
  const opened = await driver.run((wanted) => {
    const row = [...document.querySelectorAll(".binder-row")].find((r) => r.querySelector(".row-title")?.textContent === wanted);
    row?.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 120, clientY: 200 }));
    return Boolean(row);
  }, title);
  assert.ok(opened, `a row titled ${title}`);
}

const selectedTitle = () => driver.run(() => document.querySelector(".binder-row.active .row-title")?.textContent ?? null);

async function expectSelected(title) {
  await waitFor(async () => (await selectedTitle()) === title, { what: `"${title}" selected` });
}

function filesUnder(root) {
  const found = [];
  const walk = (dir) => {
    for (const name of readdirSync(dir)) {
      const full = join(dir, name);
      if (statSync(full).isDirectory()) walk(full);
      else found.push(relative(root, full));
    }
  };
  for (const base of ["manuscript", "notes"]) if (existsSync(join(root, base))) walk(join(root, base));
  return found.sort();
}

test("a book built in the sidebar is saved as folders and files named by the outline", { timeout: 120000 }, async () => {
  // First start: confirm the suggested data root.
  await clickWhenReady(driver, ".data-root-primary", "确认使用此目录");
  await waitFor(() => driver.run(() => document.querySelector(".data-root-primary") === null), { what: "the data-root dialog to close" });

  // A new folder project from the template: 第一卷 > 第一单元 > 第一章, and a note.
  await clickWhenReady(driver, ".project-actions button", "新建小说");
  await clickWhenReady(driver, ".project-name-dialog .button-primary", "确认");
  await expectSelected("第一章");
  const dirPath = await driver.run(() => {
    const library = JSON.parse(localStorage.getItem("scrivetaidwel.mvp.library"));
    return library.projects.find((p) => p.id === library.activeProjectId).dirPath;
  });
  assert.ok(dirPath && existsSync(dirPath), `the project folder ${dirPath} exists`);

  await clickWhenReady(driver, ".binder-header button", "新建章节 (章)");
  await expectSelected("第2章 新章节");

  await openRowMenu("第一卷");
  await clickWhenReady(driver, ".binder-menu button", "在此分卷下新建单元");
  await expectSelected("第2单元 新单元");
  await clickWhenReady(driver, ".binder-header button", "新建章节 (章)");
  await expectSelected("第1章 新章节");
  await clickWhenReady(driver, ".binder-header button", "新建章节 (章)");
  await expectSelected("第2章 新章节");

  await clickWhenReady(driver, ".binder-header button", "新建分卷 (卷)");
  await expectSelected("第2卷 新分卷");
  await clickWhenReady(driver, ".binder-header button", "新建单元 (节/场景)");
  await expectSelected("第1单元 新单元");
  await clickWhenReady(driver, ".binder-header button", "新建章节 (章)");
  await expectSelected("第1章 新章节");
  await clickWhenReady(driver, ".binder-header button", "新建章节 (章)");
  await expectSelected("第2章 新章节");

  const counts = await driver.run(() =>
    ["volume", "scene", "chapter"].map((t) => document.querySelectorAll(`.binder-row.type-${t}`).length),
  );
  assert.deepEqual(counts, [2, 3, 6]);

  await clickWhenReady(driver, ".top-actions button", "保存本地项目 (Ctrl+S)");
  const expected = [
    "manuscript/卷_1_第一卷/单元_1_第一单元/章_1_第一章.md",
    "manuscript/卷_1_第一卷/单元_1_第一单元/章_2_第2章 新章节.md",
    "manuscript/卷_1_第一卷/单元_2_第2单元 新单元/单元_2_第2单元 新单元.md",
    "manuscript/卷_1_第一卷/单元_2_第2单元 新单元/章_1_第1章 新章节.md",
    "manuscript/卷_1_第一卷/单元_2_第2单元 新单元/章_2_第2章 新章节.md",
    "manuscript/卷_2_第2卷 新分卷/单元_1_第1单元 新单元/单元_1_第1单元 新单元.md",
    "manuscript/卷_2_第2卷 新分卷/单元_1_第1单元 新单元/章_1_第1章 新章节.md",
    "manuscript/卷_2_第2卷 新分卷/单元_1_第1单元 新单元/章_2_第2章 新章节.md",
    "notes/笔记_2_灵感抽屉.md",
  ].sort();
  // Saves of the steps before may still be running: wait for the last one's files.
  const settled = () => {
    try {
      return JSON.stringify(filesUnder(dirPath)) === JSON.stringify(expected);
    } catch {
      return false; // a folder removed while it was being listed
    }
  };
  await waitFor(settled, {
    what: "the saved manuscript files",
    timeout: 15000,
  }).catch(() => undefined);
  assert.deepEqual(filesUnder(dirPath), expected);
  assert.ok(existsSync(join(dirPath, "project.json")));
});
