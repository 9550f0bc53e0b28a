// The inspector in a browser: its five tabs, scene fields merged into the
// chapter's metadata, a POV that the story bible lost, the global plan, and
// revision tasks kept per chapter.
import { test } from "node:test";
import assert from "node:assert/strict";
import { assertEventually, openApp } from "./harness.mjs";
import { fakeBackEnd, folderProject, seededStorage, until } from "./workspace_fixture.mjs";

const T0 = "2026-03-01T08:00:00.000Z";
const TASKS = "scrivetaidwel.revision.tasks.";

async function openBook(tab) {
  const project = folderProject("a", "雾城纪事", '<p>他<comment value="太急&#10;放慢">冲了出去</comment>。</p>');
  project.binder[0].metadataJson = JSON.stringify({ povCharacter: "gone", timelineCards: { t1: "卡片" } });
  project.binder.push({ ...project.binder[0], id: "a-second", title: "第二章", sortOrder: 2, metadataJson: "{}" });
  project.documents.push({ ...project.documents[0], id: "a-doc2", binderItemId: "a-second", content: "<p>安静。</p>" });
  project.storyEntities = [
    { id: "lin", type: "character", name: "林昭", aliases: [], description: "", fields: {}, projectId: project.id, createdAt: T0, updatedAt: T0 },
    { id: "fog", type: "location", name: "雾城", aliases: [], description: "", fields: {}, projectId: project.id, createdAt: T0, updatedAt: T0 },
  ];
  const backEnd = fakeBackEnd([project]);
  const storage = { ...seededStorage([project]), ...(tab ? { "scrivetaidwel.inspector.activeTab": tab } : {}) };
  const app = await openApp({ bridge: backEnd.bridge, storage });
  await app.page.locator(".inspector-panel").waitFor();
  return { app, backEnd };
}

const tab = (page, label) => page.locator(".inspector-tabs").getByRole("tab", { name: label });
const lastSaved = (backEnd) => backEnd.saves.at(-1)?.state;

test("the five tabs open in turn and the open one is remembered", async () => {
  const { app } = await openBook();
  try {
    const { page } = app;
    const shots = [
      ["✍️ 大纲", "场景摘要", "inspector-outline"],
      ["🤖 AI灵感", "AI 写作助手", "inspector-ai"],
      ["🧭 全局规划", "全书主线大纲", "inspector-global-plan"],
      ["🔍 修订体检", "修订任务清单", "inspector-audit"],
      ["⏳ 历史", "快照管理", "inspector-history"],
    ];
    assert.equal(await tab(page, "✍️ 大纲").getAttribute("aria-selected"), "true", "the outline tab by default");
    for (const [label, heading, shot] of shots) {
      await tab(page, label).click();
      await page.locator(".inspector-body", { hasText: heading }).waitFor();
      await app.screenshot(shot);
    }
    assert.equal(await app.storageItem("scrivetaidwel.inspector.activeTab"), "history");
    await page.reload();
    await page.locator(".snapshots-panel").waitFor();
  } finally {
    await app.close();
  }
});

test("scene fields are merged into the chapter's metadata; a deleted POV stays until another is chosen", async () => {
  const { app, backEnd } = await openBook("outline");
  try {
    const { page } = app;
    const pov = page.locator(".inspector-field", { hasText: "视角角色 (POV)" });
    assert.ok(await pov.evaluate((el) => el.classList.contains("is-missing-reference")));
    assert.equal(await pov.locator("select").inputValue(), "gone");
    assert.equal(await pov.locator("option[disabled]").textContent(), "⚠️ (已在设定库中删除)");

    await page.getByPlaceholder("如：清晨、三年后").fill("第二天清晨");
    await page.getByPlaceholder("本章核心戏剧冲突").fill("对峙");
    await until(() => backEnd.saves.length > 0, "a save");
    await until(() => JSON.parse(lastSaved(backEnd).binder[0].metadataJson).conflict === "对峙", "the saved metadata");
    assert.deepEqual(JSON.parse(lastSaved(backEnd).binder[0].metadataJson), {
      povCharacter: "gone", timelineCards: { t1: "卡片" }, time: "第二天清晨", conflict: "对峙",
    });

    await pov.locator("select").selectOption("lin");
    assert.equal(await pov.locator("option[disabled]").count(), 0);
    await page.locator(".inspector-field", { hasText: "目标字数" }).locator("input").fill("");
    await until(() => lastSaved(backEnd).binder[0].targetWordCount === 0 && JSON.parse(lastSaved(backEnd).binder[0].metadataJson).povCharacter === "lin", "POV and goal saved");

    await tab(page, "🧭 全局规划").click();
    await page.getByLabel("⚔️ 世界观底层规则").fill("灵力不可跨城");
    await until(() => lastSaved(backEnd).worldRules === "灵力不可跨城", "the world rules saved");
  } finally {
    await app.close();
  }
});

test("revision tasks start with five defaults, are kept per chapter and survive a reload", async () => {
  const { app } = await openBook("audit");
  try {
    const { page } = app;
    const rows = page.locator(".task-row");
    await assertEventually(() => rows.count(), 5, "the default tasks");
    assert.equal((JSON.parse(await app.storageItem(TASKS + "a-chapter"))).length, 5, "the defaults are stored at once");

    await page.getByRole("button", { name: "删除 行文词藻是否精美、有文学张力" }).click();
    await page.getByLabel("核查场景起承转合结构是否饱满", { exact: true }).check();
    await page.getByPlaceholder("添加任务内容...").fill("  补一段雨夜描写 ");
    await page.getByLabel("任务类别").selectOption("节奏");
    await page.getByRole("button", { name: "添加" }).click();
    await page.getByPlaceholder("添加任务内容...").fill("   ");
    await page.getByRole("button", { name: "添加" }).click();
    const stored = JSON.parse(await app.storageItem(TASKS + "a-chapter"));
    assert.deepEqual(stored.map((t) => [t.category, t.text, t.completed]), [
      ["结构", "核查场景起承转合结构是否饱满", true],
      ["人物", "POV 视角人设动机是否连贯充足", false],
      ["节奏", "冲突节奏是否紧凑、钩子足够强烈", false],
      ["设定", "设定拼写核查（防呆）", false],
      ["节奏", "补一段雨夜描写", false],
    ]);
    assert.match(stored[4].id, /^custom-\d+$/);

    // The second chapter has its own list.
    await page.locator("[data-item-id='a-second']").first().click();
    await assertEventually(() => page.locator(".task-text").first().textContent(), "核查场景起承转合结构是否饱满", "the second chapter's defaults");
    await assertEventually(() => rows.count(), 5, "five tasks in the second chapter");
    assert.equal((JSON.parse(await app.storageItem(TASKS + "a-chapter"))).length, 5, "the first chapter's list is untouched");

    await page.locator("[data-item-id='a-chapter']").first().click();
    await page.reload();
    await assertEventually(() => page.locator(".task-text").allTextContents(), stored.map((t) => t.text), "the first chapter after a reload");
    assert.equal(await page.locator(".task-row.is-completed").count(), 1);

    // The comment written in the chapter, decoded.
    assert.equal(await page.locator(".inspector-section h3", { hasText: "章节批注汇总中心" }).textContent(), "章节批注汇总中心 (1)");
    assert.equal(await page.locator(".comment-passage").textContent(), "“冲了出去”");
    assert.equal(await page.locator(".comment-text").textContent(), "💬 太急\n放慢");
  } finally {
    await app.close();
  }
});
