// The outline table in the built page: groups by volume, editors in the
// cells and the drawer, the stored column and group choices, and the bulk
// bar's status, word target and delete.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openPlanning, showPlanningView, storedBook, withPlanning } from "./planning_fixture.mjs";

const COLUMNS_KEY = "scrivetaidwel.outliner.visibleColumns";
const COLLAPSED_KEY = "scrivetaidwel.outliner.collapsedVolumes";

const rowIds = (page) => page.locator(".outline-row").evaluateAll((rows) => rows.map((r) => r.dataset.itemId));
const row = (page, id) => page.locator(`.outline-row[data-item-id="${id}"]`);
const headings = (page) => page.locator(".outline-head [role=columnheader]").allTextContents();
const groupTexts = (page) => page.locator(".group-row").allInnerTexts();
const itemOf = (book, id) => book.binder.find((i) => i.id === id);

async function openOutline(app) {
  await showPlanningView(app.page, "大纲表");
  await app.page.locator(".outline-table").waitFor();
}

test("rows are grouped by volume: empty volumes shown, items without a volume last", async () => {
  await withPlanning(async (app) => {
    const { page } = app;
    await openOutline(app);
    assert.equal(await page.locator(".summary-chip").textContent(), "📊 合计: 6 个章节段落");
    assert.deepEqual(
      (await groupTexts(page)).map((t) => t.replace(/\s+/g, " ").trim()),
      ["第一卷 启程 - 出海之前 3 个章节", "第二卷 归航 2 个章节", "第三卷 空卷 0 个章节", "未分类章节 1 个章节"],
    );
    assert.deepEqual(await rowIds(page), ["u1", "c1", "c2", "u2", "c3", "loose"]);
    assert.equal(await row(page, "c1").getAttribute("class"), "outline-row active");
    await app.screenshot("outline-table");
  });
});

test("cell editors write the item and its metadata; stored ids of deleted entities are kept and flagged", async () => {
  await withPlanning(async (app) => {
    const { page } = app;
    await openOutline(app);
    const c3 = row(page, "c3");
    // The location names a deleted entity; the POV holds an object, which shows as nothing.
    const location = c3.locator(".cell-location select");
    assert.equal(await location.getAttribute("class"), "entity-chooser missing-ref");
    assert.equal(await location.inputValue(), "ent-gone");
    assert.equal(await location.locator("option:checked").textContent(), "⚠️ (已在设定库中删除)");
    const pov = c3.locator(".cell-povCharacter select");
    assert.equal(await pov.inputValue(), "");
    // The full list of characters is built when the writer reaches for the chooser.
    assert.deepEqual(await pov.locator("option").allTextContents(), ["👤 请选择 POV 角色"]);
    await pov.click();
    assert.deepEqual(await pov.locator("option").allTextContents(), ["👤 请选择 POV 角色", "👤 沈闻"]);
    await page.keyboard.press("Escape");

    // Focusing an editor selects the row's item.
    await c3.locator(".cell-time input").fill("黄昏");
    assert.equal(await c3.getAttribute("class"), "outline-row active");
    await pov.selectOption("ent-shen");
    await c3.locator(".cell-title input").fill("第三章 灯塔");
    await c3.locator(".cell-targetWordCount input").fill("2750.8");
    await c3.locator(".cell-status select").selectOption("revising");
    await c3.locator(".cell-synopsis textarea").fill("灯塔下的对话");

    const saved = itemOf(await storedBook(page), "c3");
    assert.equal(saved.title, "第三章 灯塔");
    assert.equal(saved.targetWordCount, 2750);
    assert.equal(saved.status, "revising");
    assert.equal(saved.synopsis, "灯塔下的对话");
    assert.deepEqual(JSON.parse(saved.metadataJson), { location: "ent-gone", povCharacter: "ent-shen", time: "黄昏" });
    assert.equal(saved.updatedAt, "2026-03-01T08:00:00.000Z");
  });
});

test("the column choice and collapsed groups survive a reload; the title column cannot be switched off", async () => {
  const app = await openPlanning();
  try {
    const { page } = app;
    await openOutline(app);
    await page.getByRole("button", { name: "⚙️ 显示设置" }).click();
    const menu = page.locator(".column-menu");
    assert.equal(await menu.getByLabel("章节标题").isDisabled(), true);
    for (const label of ["写作状态", "目标字数", "视角角色 (POV)", "关联故事地点", "故事时间", "本幕冲突", "信息增量", "情绪落点", "章节悬念钩子", "剧情大纲摘要"]) {
      await menu.getByLabel(label, { exact: true }).uncheck();
    }
    assert.deepEqual(await headings(page), ["", "章节标题"]);
    await menu.getByLabel("剧情大纲摘要").check();
    await menu.getByLabel("写作状态").check();
    // Shown in table order, stored in the order of ticking.
    assert.deepEqual(await headings(page), ["", "章节标题", "写作状态", "剧情大纲摘要"]);
    assert.equal(await app.storageItem(COLUMNS_KEY), '["title","synopsis","status"]');

    await page.locator('.group-row[data-group="v2"]').click();
    await page.locator('.group-row[data-group="uncategorized"]').click();
    assert.deepEqual(await rowIds(page), ["u1", "c1", "c2"]);
    assert.equal(await app.storageItem(COLLAPSED_KEY), '["v2","uncategorized"]');

    await page.reload();
    await page.locator(".binder-row").first().waitFor();
    await openOutline(app);
    assert.deepEqual(await headings(page), ["", "章节标题", "写作状态", "剧情大纲摘要"]);
    assert.deepEqual(await rowIds(page), ["u1", "c1", "c2"]);
    await page.locator('.group-row[data-group="v2"]').click();
    assert.deepEqual(await rowIds(page), ["u1", "c1", "c2", "u2", "c3"]);
    assert.equal(await app.storageItem(COLLAPSED_KEY), '["uncategorized"]');
  } finally {
    await app.close();
  }
});

test("a stored column list without the title still shows it; a broken one shows every column", async () => {
  for (const [stored, expected] of [
    ['["status"]', ["", "章节标题", "写作状态"]],
    ["{broken", ["", "章节标题", "写作状态", "目标字数", "视角角色 (POV)", "关联故事地点", "故事时间", "本幕冲突", "信息增量", "情绪落点", "章节悬念钩子", "剧情大纲摘要"]],
  ]) {
    await withPlanning(
      async (app) => {
        await openOutline(app);
        assert.deepEqual(await headings(app.page), expected);
      },
      { storage: { [COLUMNS_KEY]: stored, [COLLAPSED_KEY]: '{"v1":true}' } },
    );
  }
});

test("bulk status and word target act on the ticked rows and keep them ticked", async () => {
  await withPlanning(async (app) => {
    const { page } = app;
    await openOutline(app);
    for (const id of ["c1", "c2", "loose"]) await row(page, id).locator(".tick-cell input").check();
    const bar = page.locator(".bulk-bar");
    assert.equal((await bar.locator(".bulk-count").innerText()).replace(/\s+/g, " ").trim(), "已选择 3 个章节");
    await app.screenshot("outline-bulk-bar");
    await bar.locator(".bulk-status").selectOption("done");
    await bar.locator(".bulk-apply-status").click();
    await bar.locator(".bulk-words").fill("12345.9");
    assert.equal(await bar.locator(".bulk-words").inputValue(), "12345");
    await bar.locator(".bulk-apply-words").click();
    assert.deepEqual(app.alerts, [
      "✓ 成功批量更新 3 个章节的状态为 [完成]。",
      "✓ 成功批量更新 3 个章节的目标字数为 [12,345] 字。",
    ]);
    assert.equal(await page.locator(".outline-row.selected").count(), 3);
    const saved = await storedBook(page);
    assert.deepEqual(
      saved.binder.filter((i) => i.type !== "volume").map((i) => [i.id, i.status, i.targetWordCount]),
      [
        ["u1", "draft", 3000],
        ["c1", "done", 12345],
        ["c2", "done", 12345],
        ["u2", "draft", 3000],
        ["c3", "draft", 3000],
        ["loose", "done", 12345],
      ],
    );
    // The heading box ticks every row, then none.
    const all = page.getByLabel("全选");
    await all.check();
    assert.equal(await page.locator(".outline-row.selected").count(), 6);
    await all.uncheck();
    assert.equal(await bar.count(), 0);
  });
});

test("bulk delete takes a ticked unit's chapters, their documents and snapshots", async () => {
  await withPlanning(async (app) => {
    const { page } = app;
    await openOutline(app);
    await row(page, "u2").locator(".tick-cell input").check();
    await row(page, "loose").locator(".tick-cell input").check();
    await page.getByTitle("批量彻底删除选中章节").click();
    assert.match(app.alerts[0], /2 个章节/);
    assert.match(app.alerts[0], /无法撤销/);
    assert.deepEqual(await rowIds(page), ["u1", "c1", "c2"]);
    assert.equal(await page.locator(".bulk-bar").count(), 0);
    const saved = await storedBook(page);
    assert.deepEqual(saved.binder.map((i) => i.id), ["v1", "u1", "c1", "c2", "v2", "v3"]);
    assert.deepEqual(saved.documents.map((d) => d.id), ["doc-c1", "doc-c2"]);
    assert.deepEqual(saved.snapshots, []);
  });
});

test("bulk actions skip and do not count ticked rows deleted elsewhere", async () => {
  await withPlanning(async (app) => {
    const { page } = app;
    await openOutline(app);
    await row(page, "c2").locator(".tick-cell input").check();
    await row(page, "c3").locator(".tick-cell input").check();
    // Deleted through the sidebar while ticked in the table.
    await page.locator(".binder-row", { hasText: "第三章 深处" }).click({ button: "right" });
    await page.locator(".binder-menu button", { hasText: "删除章节" }).click();
    await page.getByRole("dialog").getByRole("button", { name: "确认删除" }).click();
    assert.equal((await page.locator(".bulk-count").innerText()).replace(/\s+/g, " ").trim(), "已选择 1 个章节");
    await page.locator(".bulk-apply-status").click();
    assert.deepEqual(app.alerts, ["✓ 成功批量更新 1 个章节的状态为 [草稿]。"]);
  });
});

test("the drawer colours a deleted location as the table does", async () => {
  await withPlanning(async (app) => {
    const { page } = app;
    await openOutline(app);
    const colours = (select) =>
      select.evaluate((el) => {
        const style = getComputedStyle(el);
        return [style.color, style.backgroundColor, style.borderTopColor];
      });
    const inTable = await colours(row(page, "c3").locator(".cell-location select"));
    await row(page, "c3").locator(".cell-time input").dblclick();
    const drawer = page.getByRole("dialog", { name: "📖 章节大纲详情编辑" });
    const location = drawer.getByLabel("关联故事地点");
    assert.equal(await location.getAttribute("class"), "entity-chooser missing-ref");
    assert.deepEqual(await colours(location), inTable);
    // Berry text on a light pink ground with a pink border, not the drawer's plain field.
    assert.deepEqual(inTable, ["rgb(143, 49, 81)", "rgb(253, 236, 239)", "rgb(240, 168, 184)"]);
    assert.notDeepEqual(await colours(drawer.getByLabel("视角角色 (POV)")), inTable);
  });
});

test("the drawer edits one chapter without changing the selection and closes on the overlay", async () => {
  await withPlanning(async (app) => {
    const { page } = app;
    await openOutline(app);
    await row(page, "c2").locator(".cell-time input").dblclick();
    const drawer = page.getByRole("dialog", { name: "📖 章节大纲详情编辑" });
    await drawer.waitFor();
    await app.screenshot("outline-drawer");
    assert.equal(await drawer.getByLabel("章节标题").inputValue(), "第二章 风起");
    assert.equal(await drawer.getByPlaceholder("请输入本幕核心戏剧冲突").count(), 1);
    await drawer.getByRole("button", { name: "关闭" }).click();
    await drawer.waitFor({ state: "detached" });
    await page.getByTitle("打开详细编辑抽屉").first().click();
    assert.equal(await drawer.getByLabel("章节标题").inputValue(), "第一单元 出港");
    await drawer.getByLabel("本幕戏剧冲突").fill("是否出港");
    await drawer.getByLabel("目标字数").fill("-20");
    const pov = drawer.getByLabel("视角角色 (POV)");
    await pov.click();
    await page.keyboard.press("Escape");
    await pov.selectOption("ent-shen");
    await page.mouse.click(20, 400);
    await drawer.waitFor({ state: "detached" });
    const saved = await storedBook(page);
    assert.deepEqual(JSON.parse(itemOf(saved, "u1").metadataJson), { conflict: "是否出港", povCharacter: "ent-shen" });
    assert.equal(itemOf(saved, "u1").targetWordCount, 0);
    assert.equal(saved.selectedItemId, "c2");
  });
});
