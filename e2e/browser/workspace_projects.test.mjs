// Operations on whole projects in the workspace: create, rename, remove,
// backups and restore, moving into the data root, and the JSON download.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { fail } from "./harness.mjs";
import { ROOT, asLoaded, fakeBackEnd, folderProject, names, openWorkspace, saveState, seededStorage, typeInManuscript, until, waitForManuscriptText } from "./workspace_fixture.mjs";

async function withWorkspace(projects, run, script, storage = seededStorage(projects)) {
  const backEnd = fakeBackEnd(projects, script);
  const app = await openWorkspace({ bridge: backEnd.bridge, storage });
  app.calls.length = 0;
  try {
    await run(app, backEnd);
  } finally {
    await app.close();
  }
}

const storedLibrary = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("scrivetaidwel.mvp.library") ?? "null"));
const chapterText = (state) => state.documents[0].content;

test("creating a project in the data root adds it, makes it active and stores the library at once", async () => {
  const a = folderProject("a", "甲");
  const created = folderProject("new", "雾港纪事", "", `${ROOT}/雾港纪事`);
  const script = {
    create_project_under_root: ({ rootDir, title }) =>
      JSON.stringify({ dirPath: `${rootDir}/${title}`, stateJson: JSON.stringify({ ...asLoaded(created), title }) }),
  };
  await withWorkspace([a], async ({ page, calls }, backEnd) => {
    backEnd.folders.set(created.dirPath, asLoaded(created));
    await page.getByRole("button", { name: "新建小说" }).click();
    const dialog = page.getByRole("dialog", { name: "✨ 创建新小说" });
    const input = dialog.getByPlaceholder("请输入小说名称...");
    assert.equal(await input.inputValue(), "新小说项目 2");
    await assert.doesNotReject(dialog.getByText(ROOT).waitFor());
    await input.fill("   ");
    assert.equal(await dialog.getByRole("button", { name: "确认" }).isDisabled(), true, "a blank name cannot be confirmed");
    await input.fill("雾港纪事");
    await input.press("Enter");
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual(
      calls.find(([n]) => n === "create_project_under_root"),
      ["create_project_under_root", { rootDir: ROOT, title: "雾港纪事" }],
    );
    await page.locator(".project-title").getByText("雾港纪事").waitFor();
    const stored = await storedLibrary(page);
    assert.deepEqual(stored.projects.map((p) => p.title), ["甲", "雾港纪事"]);
    assert.equal(stored.activeProjectId, created.id);
    assert.equal(stored.projects[1].dirPath, created.dirPath);
  }, script);
});

test("renaming saves the library and the folder at once; a blank name does nothing", async () => {
  const a = folderProject("a", "甲");
  await withWorkspace([a], async ({ page }, backEnd) => {
    await page.getByTitle("重命名当前小说").click();
    const dialog = page.getByRole("dialog", { name: "📝 修改小说名称" });
    const input = dialog.getByPlaceholder("请输入小说名称...");
    assert.equal(await input.inputValue(), "甲");
    await input.fill("  ");
    await input.press("Enter");
    assert.equal(await dialog.isVisible(), true, "a blank name keeps the dialog open");
    await input.fill("  长夜将明 ");
    await input.press("Enter");
    await dialog.waitFor({ state: "detached" });
    await until(() => backEnd.saves.length === 1, "the rename's save");
    assert.equal(backEnd.saves[0].state.title, "长夜将明");
    assert.equal((await storedLibrary(page)).projects[0].title, "长夜将明");
    await saveState(page).getByText("✓ 已保存至物理文件").waitFor();
  });
});

test("removal is refused for the last project and behind a 5 s countdown otherwise", async () => {
  const a = folderProject("a", "甲");
  const b = folderProject("b", "乙");
  await withWorkspace([a], async ({ page }) => {
    await page.getByTitle("删除当前小说").click();
    const dialog = page.getByRole("dialog", { name: "删除小说项目" });
    await dialog.getByText("当前项目无法删除").waitFor();
    await dialog.getByText("必须至少保留一个小说项目。请先新建或导入另一个项目后，再删除当前项目。").waitFor();
    assert.equal(await dialog.getByRole("button", { name: /确认删除|请冷静考虑/ }).count(), 0);
    await dialog.getByRole("button", { name: "知道了" }).click();
    await dialog.waitFor({ state: "detached" });
  });
  await withWorkspace([a, b], async ({ page }) => {
    await page.getByTitle("删除当前小说").click();
    const dialog = page.getByRole("dialog", { name: "删除小说项目" });
    await dialog.getByText("本操作只会从软件项目列表移除该项目，不会删除硬盘目录：").waitFor();
    const confirm = dialog.getByRole("button", { name: "请冷静考虑 (5s)" });
    assert.equal(await confirm.isDisabled(), true);
    await page.clock.runFor(1000);
    await dialog.getByRole("button", { name: "请冷静考虑 (4s)" }).waitFor();
    await page.clock.runFor(1000);
    await page.clock.runFor(1000);
    await page.clock.runFor(1000);
    await page.clock.runFor(1000);
    await dialog.getByRole("button", { name: "确认删除该小说" }).click();
    await dialog.waitFor({ state: "detached" });
    await page.locator(".project-title").getByText("乙").waitFor();
    const stored = await storedLibrary(page);
    assert.deepEqual(stored.projects.map((p) => p.id), [b.id]);
    assert.equal(stored.activeProjectId, b.id);
  });
});

test("backups: the list, then a restore that no save can overwrite, in the right order of calls", async () => {
  const a = folderProject("a", "甲", "今天的稿子");
  const backupState = { ...asLoaded(a), documents: [{ ...a.documents[0], content: "昨天的稿子" }] };
  const entries = [
    { name: "auto-20260302-080000", type: "auto", time: "2026-03-02 08:00:00" },
    { name: "daily-20260301", type: "daily", time: "2026-03-01 23:00:00" },
  ];
  let finishRestore;
  const script = {
    list_project_backups: entries,
    restore_project_backup: () => new Promise((resolve) => (finishRestore = resolve)),
  };
  await withWorkspace([a], async ({ page, calls, alerts }, backEnd) => {
    // An edit still waiting for its debounce (the clock stands still) when the restore begins.
    await typeInManuscript(page, "（还没保存的一句）");
    await page.getByRole("button", { name: "🕒 备份与恢复" }).click();
    const dialog = page.getByRole("dialog", { name: "历史备份与灾难恢复中心" });
    await dialog.getByText("auto-20260302-080000").waitFor();
    assert.deepEqual(await dialog.locator(".backup-pill").allTextContents(), ["自动备份", "每日备份"]);
    assert.deepEqual(calls.at(-1), ["list_project_backups", { dirPath: a.dirPath }]);

    await dialog.getByRole("button", { name: "还原此版本" }).first().click();
    await until(() => finishRestore !== undefined, "the restore call");
    const savesAtRestore = backEnd.saves.length;
    await page.clock.runFor(31000);
    backEnd.folders.set(a.dirPath, backupState);
    finishRestore(null);
    await dialog.waitFor({ state: "detached" });
    await page.clock.runFor(31000);
    for (const save of backEnd.saves.slice(savesAtRestore)) assert.equal(chapterText(save.state), "昨天的稿子");
    assert.equal(chapterText(backEnd.folders.get(a.dirPath)), "昨天的稿子", "the restore was not overwritten");
    const sequence = names(calls).filter((n) => ["restore_project_backup", "load_project", "save_project"].includes(n));
    const from = sequence.indexOf("restore_project_backup");
    assert.deepEqual(sequence.slice(from, from + 2), ["restore_project_backup", "load_project"]);
    assert.deepEqual(calls.find(([n]) => n === "restore_project_backup"), ["restore_project_backup", { dirPath: a.dirPath, backupName: entries[0].name }]);
    assert.ok(alerts.includes("⚠️ 警告：确定要从备份 [2026-03-02 08:00:00] 还原项目吗？\n当前工作区的所有未保存内容都将被覆盖，该操作不可撤销！"));
    assert.ok(alerts.includes("✓ 成功！项目已还原至备份版本：\n[2026-03-02 08:00:00]"));
    await waitForManuscriptText(page, "昨天的稿子");
    assert.match(await saveState(page).textContent(), /^自动保存于 /);
  }, script);
});

test("the backups list reads the writer's clock in one 24-hour form and names the manual backup", async () => {
  const a = folderProject("a", "甲");
  // The back end names folders by UTC; the writer is in Shanghai (UTC+8).
  const listed = [
    [{ name: "backup_daily_20261217", type: "daily", time: "2026-12-17 UTC" }, { name: "backup_auto_20261217_201525", type: "auto", time: "2026-12-17 20:15:25 UTC" }],
  ];
  const manual = { name: "backup_auto_20261217_203000", type: "auto", time: "2026-12-17 20:30:00 UTC" };
  const backEnd = fakeBackEnd([a], {
    list_project_backups: () => listed.at(-1),
    backup_project: () => {
      listed.push([listed.at(-1)[0], manual, listed.at(-1)[1]]);
      return null;
    },
  });
  const app = await openWorkspace({ bridge: backEnd.bridge, storage: seededStorage([a]), timezoneId: "Asia/Shanghai" });
  try {
    const { page, alerts } = app;
    await page.getByRole("button", { name: "🕒 备份与恢复" }).click();
    const dialog = page.getByRole("dialog", { name: "历史备份与灾难恢复中心" });
    const rows = async () =>
      Promise.all((await dialog.locator("tbody tr").all()).map(async (row) => (await row.locator("td").allTextContents()).slice(0, 3)));
    await dialog.getByText("backup_auto_20261217_201525").waitFor();
    assert.deepEqual(await rows(), [
      ["backup_daily_20261217", "每日备份", "2026-12-17"],
      ["backup_auto_20261217_201525", "自动备份", "2026-12-18 04:15:25"],
    ]);
    await dialog.getByRole("button", { name: "🕒 立即创建手动备份" }).click();
    await dialog.getByText(manual.name).waitFor();
    assert.deepEqual(await rows(), [
      ["backup_daily_20261217", "每日备份", "2026-12-17"],
      [manual.name, "手动备份", "2026-12-18 04:30:00"],
      ["backup_auto_20261217_201525", "自动备份", "2026-12-18 04:15:25"],
    ]);
    await dialog.getByRole("button", { name: "还原此版本" }).nth(1).click();
    await until(() => alerts.some((text) => text.startsWith("⚠️ 警告")), "the restore question");
    assert.ok(alerts.includes("⚠️ 警告：确定要从备份 [2026-12-18 04:30:00] 还原项目吗？\n当前工作区的所有未保存内容都将被覆盖，该操作不可撤销！"));
  } finally {
    await app.close();
  }
});

test("moving a folder project into the data root saves it first, then copies and switches to the copy", async () => {
  const outside = folderProject("a", "甲", "旧稿", "/home/writer/甲");
  const copyPath = `${ROOT}/甲`;
  const script = {
    copy_project_to_root: ({ sourceDir, rootDir, title }) => {
      backEnd.folders.set(copyPath, backEnd.folders.get(sourceDir));
      return `${rootDir}/${title}`;
    },
  };
  const backEnd = fakeBackEnd([outside], script);
  const app = await openWorkspace({ bridge: backEnd.bridge, storage: seededStorage([outside]) });
  try {
    const { page, calls, alerts } = app;
    calls.length = 0;
    await typeInManuscript(page, "——新写的");
    await page.getByTitle("全局系统设置 (关于)").click();
    // the settings dialog opens on the profile tab
    await page.getByRole("tab", { name: "数据目录" }).click();
    await page.getByRole("button", { name: "迁移当前项目到数据目录" }).click();
    await until(() => alerts.some((t) => t.startsWith("项目已迁移到数据目录。")), "the success alert");
    assert.ok(alerts.includes(`将当前项目《甲》复制到数据目录？\n\n目标根目录：${ROOT}\n\n迁移会复制一份新项目目录并切换软件使用新目录，不会删除原目录。`));
    const order = names(calls).filter((n) => ["save_project", "copy_project_to_root", "load_project"].includes(n));
    assert.deepEqual(order, ["save_project", "copy_project_to_root", "load_project"]);
    assert.equal(chapterText(backEnd.folders.get(copyPath)), "旧稿——新写的", "the copy holds the latest edit");
    const stored = JSON.parse(await app.storageItem("scrivetaidwel.mvp.library"));
    assert.equal(stored.projects[0].dirPath, copyPath);
    assert.equal(stored.projects[0].globalOutline, "甲的大纲", "front-end keys survive the move");
  } finally {
    await app.close();
  }
});

test("the project downloads as two-space JSON named after its title", async () => {
  const a = folderProject("a", "夜航船");
  await withWorkspace([a], async ({ page }) => {
    await page.getByTitle("备份与导出项目文件").click();
    const [download] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: "备份项目 JSON" }).click()]);
    assert.equal(download.suggestedFilename(), "夜航船.novel-project.json");
    const text = readFileSync(await download.path(), "utf8");
    const parsed = JSON.parse(text);
    assert.equal(parsed.id, a.id);
    assert.equal(text, JSON.stringify(parsed, null, 2));
  });
});

test("opening a folder the library already holds replaces that entry; a new folder is added at the end", async () => {
  const a = folderProject("a", "甲", "旧的库内副本");
  const c = folderProject("c", "丙", "丙的正文", "/mnt/usb/丙");
  let chosen = a.dirPath;
  const script = { select_directory_at: () => chosen };
  await withWorkspace([a], async ({ page, calls }, backEnd) => {
    backEnd.folders.set(a.dirPath, { ...asLoaded(a), title: "甲（磁盘上）" });
    backEnd.folders.set(c.dirPath, asLoaded(c));
    await page.getByRole("button", { name: "打开本地" }).click();
    await page.locator(".project-title").getByText("甲（磁盘上）").waitFor();
    assert.deepEqual(calls.find(([n]) => n === "select_directory_at"), ["select_directory_at", { defaultDir: ROOT }]);
    assert.equal(await page.getByLabel("当前项目").locator("option").count(), 1);

    chosen = c.dirPath;
    await page.getByRole("button", { name: "打开本地" }).click();
    await page.locator(".project-title").getByText("丙").waitFor();
    const options = await page.getByLabel("当前项目").locator("option").allTextContents();
    assert.deepEqual(options, ["甲（磁盘上） 📂", "丙 📂"]);
    await page.keyboard.press("Control+s");
    await saveState(page).getByText("✓ 已保存至物理文件").waitFor();
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("scrivetaidwel.mvp.library")));
    assert.deepEqual(stored.projects.map((p) => [p.id, p.dirPath]), [[a.id, a.dirPath], [c.id, c.dirPath]]);
    assert.equal(stored.projects[0].globalOutline, "甲的大纲", "the front-end keys of the replaced entry stay");
    assert.equal(stored.activeProjectId, c.id);
  }, script);
});

test("a folder project searches the back end's index 150 ms after typing; a failed search keeps the results", async () => {
  const a = folderProject("a", "甲");
  const hit = { itemId: a.binder[0].id, type: "chapter", title: a.binder[0].title, preview: "门外的===灯===亮了" };
  let answer = [hit];
  const script = { search_project: () => answer };
  await withWorkspace([a], async ({ page, calls }) => {
    const box = page.getByPlaceholder("搜索章节、设定、正文");
    await box.fill("灯 ");
    await page.clock.runFor(100);
    assert.equal(calls.filter(([n]) => n === "search_project").length, 0);
    await page.clock.runFor(60);
    await page.locator(".search-hit-preview", { hasText: "门外的灯亮了" }).waitFor();
    assert.deepEqual(await page.locator(".search-hit-preview mark").allTextContents(), ["灯"]);
    assert.deepEqual(calls.find(([n]) => n === "search_project"), ["search_project", { dirPath: a.dirPath, query: "灯 " }]);
    answer = fail("数据库已锁定");
    await box.fill("灯火");
    await page.clock.runFor(160);
    await until(() => calls.filter(([n]) => n === "search_project").length === 2, "the second search");
    assert.equal(await page.locator(".search-results .search-hit").count(), 1, "the previous results stay");
  }, script);
});

test("web debug mode: a new project from the template, the sample imported once", async () => {
  const app = await openWorkspace({});
  try {
    const { page, alerts } = app;
    await page.getByRole("button", { name: "新建小说" }).click();
    const dialog = page.getByRole("dialog", { name: "✨ 创建新小说" });
    assert.equal(await dialog.getByText("保存位置").count(), 0, "no data root outside the desktop host");
    await dialog.getByRole("button", { name: "确认" }).click();
    await page.locator(".project-title").getByText("新小说项目 2").waitFor();
    let stored = JSON.parse(await app.storageItem("scrivetaidwel.mvp.library"));
    assert.deepEqual(stored.projects.at(-1).binder.map((i) => i.title), ["第一卷", "第一单元", "第一章", "灵感抽屉"]);
    assert.equal(stored.projects.at(-1).dirPath, undefined);

    await page.getByRole("button", { name: "💡 导入示例《vade》" }).click();
    await page.locator(".project-title").getByText("《vade》官方小说示例").waitFor();
    assert.match(alerts.at(-1), /^🎉 官方经典悬疑小说示例《vade》导入成功！\n/);
    stored = JSON.parse(await app.storageItem("scrivetaidwel.mvp.library"));
    assert.equal(stored.projects.filter((p) => p.id === "sample-longye-project").length, 1);
    assert.equal(await page.getByRole("button", { name: "💡 导入示例《vade》" }).count(), 0);
  } finally {
    await app.close();
  }
});
