// Saving in the workspace, driven by the page's clock and a fake desktop
// shell: the debounced save, saved -> idle, Ctrl+S, and the faults around
// saves that overlap edits, fail, or race a project switch or a quit.
import { test } from "node:test";
import assert from "node:assert/strict";
import { fakeBackEnd, folderProject, names, openWorkspace, saveState, seededStorage, typeInManuscript, until, waitForManuscriptText } from "./workspace_fixture.mjs";

async function withWorkspace(projects, run, script) {
  const backEnd = fakeBackEnd(projects, script);
  const app = await openWorkspace({ bridge: backEnd.bridge, storage: seededStorage(projects) });
  try {
    await run(app, backEnd);
  } finally {
    await app.close();
  }
}

const savesTo = (backEnd, dirPath) => backEnd.saves.filter((s) => s.dirPath === dirPath);
const chapterText = (state) => state.documents[0].content;

test("typing saves once, 250 ms after the last key, as two-space JSON; then saved, then idle", async () => {
  const a = folderProject("a", "甲", "开头");
  await withWorkspace([a], async ({ page }, backEnd) => {
    await typeInManuscript(page, "雨夜");
    await assert.doesNotReject(saveState(page).getByText("正在安全落盘...").waitFor());
    await page.clock.runFor(200);
    await page.keyboard.type("来信");
    await page.clock.runFor(249);
    assert.equal(backEnd.saves.length, 0, "no save while typing goes on");
    await page.clock.runFor(2);
    await saveState(page).getByText("✓ 已保存至物理文件").waitFor();
    assert.equal(backEnd.saves.length, 1);
    const [save] = backEnd.saves;
    assert.equal(save.dirPath, a.dirPath);
    assert.equal(chapterText(save.state), "开头雨夜来信");
    assert.equal(save.stateJson, JSON.stringify(save.state, null, 2), "sent indented by two spaces");
    const stored = JSON.parse(await page.evaluate(() => localStorage.getItem("scrivetaidwel.mvp.library")));
    // The library reached local storage too, the folder project without its text: the folder holds it.
    assert.equal(stored.projects[0].dirPath, a.dirPath);
    assert.equal(stored.projects[0].textsInFolder, true);
    assert.equal(chapterText(stored.projects[0]), "");
    await page.clock.runFor(1990);
    assert.equal(await saveState(page).textContent(), "✓ 已保存至物理文件");
    await page.clock.runFor(20);
    assert.match(await saveState(page).textContent(), /^自动保存于 /);
  });
});

test("Ctrl+S saves at once without waiting for the debounce", async () => {
  const a = folderProject("a", "甲");
  await withWorkspace([a], async ({ page }, backEnd) => {
    await typeInManuscript(page, "一字");
    await page.keyboard.press("Control+s");
    await saveState(page).getByText("✓ 已保存至物理文件").waitFor();
    assert.equal(backEnd.saves.length, 1);
    assert.equal(chapterText(backEnd.saves[0].state), "一字");
    // The debounce was replaced by the immediate save, not added to it.
    await page.clock.runFor(1000);
    assert.equal(backEnd.saves.length, 1);
  });
});

test("an edit made while a save is in flight is not reported as saved, and is saved next", async () => {
  const a = folderProject("a", "甲");
  await withWorkspace([a], async ({ page }, backEnd) => {
    backEnd.mode.save = "hold";
    await typeInManuscript(page, "第一句");
    await page.clock.runFor(501);
    await until(() => backEnd.saves.length === 1, "the first save");
    await page.keyboard.type("第二句");
    backEnd.mode.save = "ok";
    backEnd.releaseSaves();
    await page.clock.runFor(10);
    assert.match(await saveState(page).textContent(), /正在安全落盘/);
    await page.clock.runFor(500);
    await saveState(page).getByText("✓ 已保存至物理文件").waitFor();
    assert.equal(backEnd.saves.length, 2);
    assert.equal(chapterText(backEnd.saves[1].state), "第一句第二句");
  });
});

test("a failing periodic save shows the failure and keeps the last saved time", async () => {
  const a = folderProject("a", "甲");
  await withWorkspace([a], async ({ page }, backEnd) => {
    const before = await saveState(page).textContent();
    assert.match(before, /^自动保存于 /);
    backEnd.mode.save = "fail";
    await page.clock.runFor(61000);
    await saveState(page).getByText("⚠️ 写入失败，请检查目录权限").waitFor();
    assert.ok(backEnd.saves.length >= 1, "the periodic save reached the back end");
    // Once the folder accepts saves again, the next successful one shows a new time.
    backEnd.mode.save = "ok";
    await typeInManuscript(page, "修好了");
    await page.clock.runFor(600);
    await saveState(page).getByText("✓ 已保存至物理文件").waitFor();
    await page.clock.runFor(2100);
    const after = await saveState(page).textContent();
    assert.match(after, /^自动保存于 /);
    assert.notEqual(after, before);
  });
});

test("a failed save names its cause in the label, then clears by itself once the folder takes saves again", async () => {
  const folder = "/r/书（二）";
  const cases = [
    ["a full disk", `保存手稿章节文件失败: 磁盘空间不足（${folder}）：No space left on device (os error 28)`, `⚠️ 写入失败：磁盘空间不足（${folder}）`],
    ["a full database", `磁盘空间不足（${folder}）：database or disk is full`, `⚠️ 写入失败：磁盘空间不足（${folder}）`],
    ["a refused permission", `创建物理手稿章节文件失败: 没有写入权限（${folder}）：Permission denied (os error 13)`, "⚠️ 写入失败，请检查目录权限"],
    ["anything else", "创建物理手稿章节文件失败: Is a directory (os error 21)", "⚠️ 写入失败"],
  ];
  for (const [what, reason, label] of cases) {
    const a = folderProject("a", "甲", "原文");
    await withWorkspace([a], async ({ page }, backEnd) => {
      backEnd.mode.save = "fail";
      backEnd.mode.saveError = reason;
      await typeInManuscript(page, "写不进去");
      await page.clock.runFor(600);
      await saveState(page).getByText(label, { exact: true }).waitFor();
      assert.equal(await saveState(page).getAttribute("title"), reason, `${what}: the reason as the tooltip`);
      // The page tries again by itself, backing off, while the folder still fails.
      const failed = backEnd.saves.length;
      await page.clock.runFor(2100);
      await until(() => backEnd.saves.length === failed + 1, `${what}: a second try after 2 s`);
      // Space is back: no key is pressed, and the next try saves the text.
      backEnd.mode.save = "ok";
      await page.clock.runFor(4100);
      await saveState(page).getByText("✓ 已保存至物理文件").waitFor();
      assert.equal(chapterText(backEnd.folders.get(a.dirPath)), "原文写不进去", what);
      assert.equal(await saveState(page).getAttribute("title"), null, `${what}: no tooltip once saved`);
    });
  }
});

test("switching projects within 500 ms of an edit saves the edit into the project being left", async () => {
  const a = folderProject("a", "甲", "甲的正文");
  const b = folderProject("b", "乙", "乙的正文");
  await withWorkspace([a, b], async ({ page, calls }, backEnd) => {
    await typeInManuscript(page, "——刚写的");
    await page.clock.runFor(100);
    await page.getByLabel("当前项目").selectOption(b.id);
    await waitForManuscriptText(page, "乙的正文");
    const toA = savesTo(backEnd, a.dirPath);
    assert.equal(toA.length, 1);
    assert.equal(chapterText(toA[0].state), "甲的正文——刚写的");
    assert.equal(chapterText(backEnd.folders.get(a.dirPath)), "甲的正文——刚写的");
    // The flush came before the other project was loaded.
    const order = names(calls).filter((n) => n === "save_project" || n === "load_project");
    assert.deepEqual(order.slice(-2), ["save_project", "load_project"]);
    await page.clock.runFor(5000);
    assert.equal(savesTo(backEnd, b.dirPath).length, 0, "the other project was not written with the left one's edit");
  });
});

test("after a failed save, switching away and back keeps the unsaved edit and saves it", async () => {
  const a = folderProject("a", "甲", "原文");
  const b = folderProject("b", "乙");
  await withWorkspace([a, b], async ({ page }, backEnd) => {
    backEnd.mode.save = "fail";
    await typeInManuscript(page, "未落盘的修改");
    await page.clock.runFor(600);
    await saveState(page).getByText("⚠️ 写入失败，请检查目录权限").waitFor();
    await page.getByLabel("当前项目").selectOption(b.id);
    await page.getByText("乙·第一章").first().waitFor();
    backEnd.mode.save = "ok";
    await page.getByLabel("当前项目").selectOption(a.id);
    await page.clock.runFor(100);
    await assert.doesNotReject(waitForManuscriptText(page, "原文未落盘的修改"));
    // The reload and the save of the project left answer asynchronously; the
    // clock moves on until the debounced save of the kept edit has run.
    for (let i = 0; i < 30 && chapterText(backEnd.folders.get(a.dirPath)) !== "原文未落盘的修改"; i += 1) {
      await page.clock.runFor(100);
    }
    assert.equal(chapterText(backEnd.folders.get(a.dirPath)), "原文未落盘的修改", "the folder caught up");
  });
});

test("the page's quit hook writes pending edits before the shell quits", async () => {
  const a = folderProject("a", "甲");
  // The hook first waits a moment for keys still on their way: the clock runs meanwhile.
  const quit = async (page) => {
    const done = page.evaluate(() => window.__quilloraFlushBeforeQuit());
    await page.clock.runFor(200);
    await done;
  };
  await withWorkspace([a], async ({ page }, backEnd) => {
    await typeInManuscript(page, "退出前最后一句");
    await quit(page);
    assert.equal(backEnd.saves.length, 1);
    assert.equal(chapterText(backEnd.folders.get(a.dirPath)), "退出前最后一句");
    // Nothing pending: the hook resolves without another save.
    await quit(page);
    assert.equal(backEnd.saves.length, 1);
  });
});

test("when local storage is full, the folder save still runs, a warning shows and the stored library is untouched", async () => {
  const a = folderProject("a", "甲", "旧文");
  await withWorkspace([a], async ({ page }, backEnd) => {
    const storedBefore = await page.evaluate(() => localStorage.getItem("scrivetaidwel.mvp.library"));
    await page.evaluate(() => {
      const original = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (key === "scrivetaidwel.mvp.library") throw new DOMException("quota", "QuotaExceededError");
        return original.call(this, key, value);
      };
    });
    await typeInManuscript(page, "新增");
    await page.clock.runFor(600);
    await saveState(page).getByText("✓ 已保存至物理文件").waitFor();
    assert.equal(chapterText(backEnd.folders.get(a.dirPath)), "旧文新增");
    await assert.doesNotReject(page.getByRole("alert").filter({ hasText: "本地存储空间已满" }).waitFor());
    assert.equal(await page.evaluate(() => localStorage.getItem("scrivetaidwel.mvp.library")), storedBefore);
  });
});

test("a folder project is backed up every 10 minutes while it is open", async () => {
  const a = folderProject("a", "甲");
  await withWorkspace([a], async ({ page, calls }) => {
    const logs = [];
    page.on("console", (m) => logs.push(m.text()));
    const backups = () => calls.filter(([n]) => n === "backup_project");
    await page.clock.runFor(599000);
    assert.equal(backups().length, 0);
    await page.clock.runFor(1000);
    await until(() => backups().length === 1, "the first backup");
    assert.deepEqual(backups()[0], ["backup_project", { dirPath: a.dirPath }]);
    assert.ok(logs.includes("Triggering 10m scheduled automatic backup..."));
    await page.clock.runFor(600000);
    await until(() => backups().length === 2, "the second backup");
  });
});

test("a folder's plot threads and world notes come back from the folder when the library copy lacks them", async () => {
  const onDisk = {
    ...folderProject("a", "甲", "正文"),
    updatedAt: "2026-03-01T09:00:00.000Z",
    worldRules: "磁盘上的世界规则",
    timelineThreads: [{ id: "t-disk", name: "磁盘上的故事线", color: "#1d6b6a" }],
    dailyWordCounts: { "2026-03-01": 321 },
  };
  // What a page whose local storage could not hold the book still has: an
  // older copy without those members (another machine, or storage cleared).
  const copy = { ...onDisk, updatedAt: "2000-01-01T00:00:00.000Z" };
  for (const key of ["worldRules", "timelineThreads", "dailyWordCounts"]) delete copy[key];
  const backEnd = fakeBackEnd([onDisk]);
  const app = await openWorkspace({ bridge: backEnd.bridge, storage: seededStorage([copy]) });
  try {
    const { page } = app;
    await page.getByRole("button", { name: "大纲规划" }).click();
    await page.locator(".planning-menu").getByRole("button", { name: "时间轴" }).click();
    await page.locator(".thread-pill", { hasText: "磁盘上的故事线" }).waitFor();
    // Every later save sends them back to the folder.
    await page.keyboard.press("Control+s");
    await until(() => backEnd.saves.length > 0, "a save");
    const sent = backEnd.saves.at(-1).state;
    assert.equal(sent.worldRules, "磁盘上的世界规则");
    assert.deepEqual(sent.timelineThreads.map((t) => t.name), ["磁盘上的故事线"]);
    assert.deepEqual(sent.dailyWordCounts, { "2026-03-01": 321 });
  } finally {
    await app.close();
  }
});
