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

test("the AI tab: an output imported into the scratchpad, applied only in its own chapter, a refused copy reported", async () => {
  const { startFakeProvider } = await import("../fake-provider.mjs");
  const provider = await startFakeProvider();
  const project = folderProject("a", "雾城纪事", "<p>他冲了出去。</p>");
  project.binder.push({ ...project.binder[0], id: "a-second", title: "第二章", sortOrder: 2 });
  project.documents.push({ ...project.documents[0], id: "a-doc2", binderItemId: "a-second", content: "<p>安静的夜。</p>" });
  const backEnd = fakeBackEnd([project], { read_provider_key: () => "sk-test", store_provider_key: null });
  const storage = {
    ...seededStorage([project]),
    "scrivetaidwel.inspector.activeTab": "ai",
    "scrivetaidwel.ai.settings": JSON.stringify({
      provider: "openai", model: "gpt-test", apiEndpoint: `${provider.url}/v1/chat/completions`, allowSendBody: true,
    }),
  };
  const app = await openApp({ bridge: backEnd.bridge, storage });
  try {
    const { page } = app;
    const editor = page.locator(".editor-pane .ProseMirror");
    await editor.locator("p", { hasText: "他冲了出去。" }).click({ clickCount: 3 });
    await page.locator(".assistant-panel", { hasText: "✨ 划词选中" }).waitFor();
    provider.script({ text: "建议：\n```\n他缓步走了出去。\n```" });
    await page.getByRole("button", { name: "润色选中" }).click();
    await page.locator(".assistant-output").waitFor();
    // The output stays while the writer looks at another tab.
    await tab(page, "⏳ 历史").click();
    await page.locator(".snapshots-panel").waitFor();
    await tab(page, "🤖 AI灵感").click();
    await page.locator(".assistant-output").waitFor();
    const applyButton = page.getByRole("button", { name: "🔴🟢 将润色成果作为「修订差异」写入正文" });

    await page.getByRole("button", { name: "📥 导入草稿" }).click();
    await page.getByLabel("📝 AI 备忘录 / 草稿临时沙箱").fill("旧笔记");
    await page.getByRole("button", { name: "📥 导入草稿" }).click();
    const expected = "旧笔记\n\n=== AI 建议追记 ===\n建议：\n```\n他缓步走了出去。\n```";
    assert.equal(await page.getByLabel("📝 AI 备忘录 / 草稿临时沙箱").inputValue(), expected);
    assert.equal(await app.storageItem("scrivetaidwel.ai.scratchpad"), expected);

    // In another chapter the output cannot be written over a selection.
    await page.locator("[data-item-id='a-second']").first().click();
    await editor.locator("p", { hasText: "安静的夜。" }).click({ clickCount: 3 });
    await page.locator(".assistant-panel", { hasText: "安静的夜" }).waitFor();
    assert.equal(await applyButton.count(), 0);

    await page.locator("[data-item-id='a-chapter']").first().click();
    await editor.locator("p", { hasText: "他冲了出去。" }).click({ clickCount: 3 });
    await applyButton.click();
    await editor.locator("ins", { hasText: "缓步" }).first().waitFor();
    assert.ok(app.alerts.some((a) => a.startsWith("已将 AI 润色成果作为红绿对比修订标记写入正文！")), app.alerts.join("\n"));

    await page.evaluate(() => {
      Object.defineProperty(navigator, "clipboard", { value: { writeText: () => Promise.reject(new Error("denied")) } });
    });
    await page.getByRole("button", { name: "复制" }).click();
    await page.locator(".assistant-panel", { hasText: "复制失败：denied" }).waitFor();
    assert.ok(!app.alerts.includes("AI 建议内容已成功复制到剪贴板！"));

    // A key typed for one provider is not kept for another.
    await page.getByTitle("配置 AI 服务提供商 API").click();
    const form = page.getByRole("dialog", { name: "⚙️ 写作助手 AI API 配置中心" });
    await form.locator('input[type="password"]').fill("sk-for-openai");
    await form.locator("select").selectOption("anthropic");
    assert.equal(await form.locator('input[type="password"]').inputValue(), "");
    await app.screenshot("inspector-ai-output");
  } finally {
    await app.close();
    await provider.close();
  }
});
