// The split screen in a browser (web debug mode): the halves and their
// headers (swap, lock, expand, type), the divider, and the entity reference
// card with its fallbacks.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openWorkspace } from "./workspace_fixture.mjs";
import { bibleProject, bibleStorage, entity } from "./bible_fixture.mjs";
import { controlsOutOfReach } from "../reach.mjs";

const SPLIT = { "scrivetaidwel.isSplitScreen": "true" };

async function openSplit(project = bibleProject(), extra = {}) {
  const app = await openWorkspace({ storage: bibleStorage(project, { ...SPLIT, ...extra }) });
  await app.page.locator(".split-screen-container").waitFor();
  return app;
}

const half = (page, side) => page.locator(`.split-pane-${side}`);
const isActive = async (page, side) => /\bactive-pane\b/.test(await half(page, side).getAttribute("class"));
const basis = (page, side) => half(page, side).evaluate((e) => e.style.flexBasis);
const title = (page, side) => half(page, side).locator(".split-pane-title").textContent();
const button = (page, side, name) => half(page, side).getByTitle(name);

test("swap, lock and expand act without making their half active; expand twice returns to 50", async () => {
  const app = await openSplit();
  try {
    const { page } = app;
    assert.equal(await isActive(page, "left"), true);
    assert.deepEqual(
      [await half(page, "left").locator(".split-pane-badge").textContent(), await half(page, "right").locator(".split-pane-badge").textContent()],
      ["左分屏", "右分屏"],
    );
    // The entity half's title names the entity its card shows.
    assert.equal(await title(page, "right"), "林");
    assert.equal(await half(page, "right").locator(".entity-card h3").textContent(), "林");
    assert.equal(await title(page, "left"), "第一章 雨夜");

    // Swap from the inactive right half: contents change sides, the active side follows its content.
    await button(page, "right", "左右对调").click();
    assert.equal(await title(page, "left"), "林");
    assert.equal(await title(page, "right"), "第一章 雨夜");
    assert.equal(await isActive(page, "right"), true);
    assert.equal(await isActive(page, "left"), false);

    // Lock on the inactive left half: locked, still inactive.
    const lock = half(page, "left").locator(".split-pane-lock");
    assert.equal(await lock.getAttribute("title"), "分屏未锁定：点击 Sidebar 将自动载入新章节");
    await lock.click();
    assert.equal(await lock.getAttribute("title"), "分屏已锁定：点击 Sidebar 绝不跳转此栏");
    assert.match(await lock.getAttribute("class"), /\blocked\b/);
    assert.equal(await isActive(page, "left"), false);

    // Expand the inactive left half: 85, then back to 50; the right half: 15, then 50.
    // [half, left share after the first click, after the second]
    for (const [side, first] of [["left", "85%"], ["right", "15%"]]) {
      await button(page, side, "聚焦此栏 / 恢复均分").click();
      assert.equal(await basis(page, "left"), first, side);
      await button(page, side, "聚焦此栏 / 恢复均分").click();
      assert.equal(await basis(page, "left"), "50%", side);
    }
    assert.equal(await isActive(page, "left"), false);
    assert.equal(await app.storageItem("scrivetaidwel.splitRatio"), "50");

    // A click in the body of a half makes it active.
    await half(page, "left").locator(".entity-card").click();
    assert.equal(await isActive(page, "left"), true);
    await app.screenshot("split-screen-swapped");
  } finally {
    await app.close();
  }
});

test("a ratio of 15 shows both halves and the divider; a double click on the divider resets to 50", async () => {
  const app = await openSplit(bibleProject(), { "scrivetaidwel.splitRatio": "15" });
  try {
    const { page } = app;
    const widths = await page.evaluate(() =>
      ["left", "right"].map((s) => document.querySelector(`.split-pane-${s}`).getBoundingClientRect().width),
    );
    const box = await page.locator(".split-screen-container").evaluate((e) => e.getBoundingClientRect().width);
    assert.ok(Math.abs(widths[0] / box - 0.15) < 0.02, `left share ${widths[0] / box}`);
    assert.ok(widths[1] > widths[0] * 4);
    const divider = page.locator(".split-divider");
    assert.equal(await divider.getAttribute("title"), "拖拽调整分屏宽度，双击恢复 50/50");
    await divider.dblclick();
    assert.equal(await basis(page, "left"), "50%");
    assert.equal(await app.storageItem("scrivetaidwel.splitRatio"), "50");
  } finally {
    await app.close();
  }
});

test("the pane type choice changes what a half shows", async () => {
  const app = await openSplit();
  try {
    const { page } = app;
    const type = half(page, "right").locator(".split-pane-type");
    await type.selectOption("outline");
    assert.equal(await title(page, "right"), "选择参考大纲");
    await half(page, "right").locator(".outline-pane").waitFor();
    await type.selectOption("document");
    assert.equal(await title(page, "right"), "选择正文章节");
    // Made active by a click in it, the right half takes the next chapter chosen.
    await half(page, "right").locator(".pane-empty").click();
    assert.equal(await isActive(page, "right"), true);
    await page.locator(".binder-row", { hasText: "第二章 旧宅" }).click();
    await half(page, "right").locator(".manuscript-pane").waitFor();
    assert.equal(await title(page, "right"), "第二章 旧宅");
    assert.equal(await title(page, "left"), "第一章 雨夜");
    await type.selectOption("entity");
    assert.equal(await title(page, "right"), "林");
  } finally {
    await app.close();
  }
});

test("entity card: fallbacks per type, the bible's goal and atmosphere, a struck-out forbidden spelling", async () => {
  const entities = [
    entity("bare", "character", "无名"),
    entity("goal", "character", "有志", { fields: { goal: "找回记忆", age: "17", role: "配角", notes: "左手有疤\n怕水" } }),
    entity("place", "location", "北境", { fields: { atmosphere: "寒风刺骨" } }),
    entity("term", "term", "灵枢", { fields: { forbiddenSpellings: "灵框" } }),
    entity("org", "organization", "夜巡司", { fields: { motivation: "守夜" } }),
  ];
  const app = await openSplit(bibleProject({ storyEntities: entities }));
  try {
    const { page } = app;
    const card = half(page, "right").locator(".entity-card");
    const choose = (id) => card.locator("select").selectOption(id);
    const sections = () => card.locator(".entity-card-section").evaluateAll((all) => all.map((s) => [s.querySelector("h4").textContent, s.querySelector("p").textContent]));

    assert.deepEqual(await card.locator("option").allTextContents(), [
      "👤 [角色] 无名", "👤 [角色] 有志", "📍 [地点] 北境", "🏷️ [术语] 灵枢", "👥 [组织] 夜巡司",
    ]);
    assert.equal(await card.locator(".entity-card-header small").textContent(), "角色小传 • Story Bible Character");
    assert.deepEqual(await sections(), [
      ["年龄/登场阶段", "未详 岁"],
      ["角色类别", "主角"],
      [" 核心动机 & 欲望 (Motives)", "暂未规划动机"],
      [" 绝密人设 / 惊天秘密 (Secrets)", "暂无未公开秘密档案"],
      [" 关键人际关系 (Relationships)", "暂无明确社会关系链"],
      [" 人设外貌及性格笔记 (Lore Notes)", "暂无详细外观性情笔记"],
    ]);

    await choose("goal");
    assert.equal(await title(page, "right"), "有志");
    const filled = await sections();
    assert.deepEqual(filled.slice(0, 3).map(([, text]) => text), ["17 岁", "配角", "找回记忆"]);
    assert.equal(filled[5][1], "左手有疤\n怕水");
    assert.equal(await card.locator(".entity-card-section p").nth(5).evaluate((p) => getComputedStyle(p).whiteSpace), "pre-wrap");

    await choose("place");
    assert.equal(await card.locator(".entity-card-header small").textContent(), "地点规则 • Location Chronicle");
    assert.deepEqual(await sections(), [
      ["地理区域/所属势力", "未规划地理方位"],
      [" 核心生存/活动规则 (Rules & Taboos)", "本区域未设定核心生存与物理规则。"],
      ["独特感官与氛围渲染 (Atmosphere)", "寒风刺骨"],
    ]);

    await choose("term");
    assert.equal(await card.locator(".entity-card-header small").textContent(), "核心词汇 • Lore Glossary");
    assert.deepEqual(await sections(), [
      ["✓ 写作标准正统写法", "灵枢"],
      ["✗ 易错拼写/违禁写法", "灵框"],
      ["核心含义与设定内涵 (Glossary Meaning)", "暂无词条含义说明笔记"],
    ]);
    const struck = await card.locator(".entity-card-forbidden p").evaluate((p) => getComputedStyle(p).textDecorationLine);
    assert.equal(struck, "line-through");
    await app.screenshot("split-screen-term-card");

    await choose("org");
    assert.equal(await card.locator(".entity-card-header h3").textContent(), "夜巡司");
    assert.equal(await card.locator(".entity-card-section").count(), 0);
  } finally {
    await app.close();
  }
});

test("an entity half without entities says so; a chapter half without a chapter too", async () => {
  const app = await openSplit(bibleProject({ storyEntities: [], binder: [], documents: [], selectedItemId: null }));
  try {
    const { page } = app;
    assert.equal(await half(page, "right").locator(".pane-empty strong").textContent(), "设定库为空");
    assert.equal(await title(page, "right"), "选择故事设定");
    assert.equal(await half(page, "left").locator(".pane-empty strong").textContent(), "未选择章节");
    assert.equal(await title(page, "left"), "选择正文章节");
  } finally {
    await app.close();
  }
});

test("a chapter half at 1280 x 820 has every tool of its toolbar in reach", async () => {
  const app = await openSplit();
  try {
    const { page } = app;
    const toolbar = half(page, "left").locator(".editor-toolbar");
    await toolbar.waitFor();
    const width = await half(page, "left").evaluate((e) => e.getBoundingClientRect().width);
    assert.ok(width < 500, `a half of a 1280 px window (${width} px)`);
    assert.deepEqual(await page.evaluate(controlsOutOfReach, ".split-pane-left"), []);
    for (const tool of ["引用段落", "修订：插入痕迹", "修订：删除痕迹"]) {
      await toolbar.getByTitle(tool).click();
      assert.match(await toolbar.getByTitle(tool).getAttribute("class"), /\bis-active\b/, `${tool} responds to a click`);
    }
    await app.screenshot("split-toolbar-1280");
  } finally {
    await app.close();
  }
});
