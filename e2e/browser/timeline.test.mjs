// The timeline view in a browser (web debug mode): threads added, renamed,
// recoloured and deleted, and cards written into the items' metadata, each
// checked in the library the page stores. Screenshots go to test-output/browser/.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openWorkspace, seededStorage } from "./workspace_fixture.mjs";

const T0 = "2026-03-01T08:00:00.000Z";
const item = (id, type, title, sortOrder, metadataJson = "{}", synopsis = "") => ({
  id, parentId: null, type, title, synopsis, status: "draft", targetWordCount: 3000, sortOrder,
  projectId: "p-time", includeInCompile: true, metadataJson, createdAt: T0, updatedAt: T0,
});
const POV_METADATA = JSON.stringify({ povCharacter: "c1", location: "l1", time: "清晨", timelineCards: { "main-plot": "旧卡片" } });

function timelineProject() {
  return {
    id: "p-time", title: "时间线测试", author: "作者", targetWordCount: 100000, updatedAt: T0, selectedItemId: "ch-1",
    binder: [
      item("ch-2", "chapter", "第二章", 3, "[1,2]"),
      item("unit-1", "scene", "第一单元", 1, "{}", "单元的梗概"),
      item("ch-1", "chapter", "第一章", 2, POV_METADATA, "第一章的梗概"),
      item("note-1", "note", "笔记", 4),
    ],
    documents: [],
    snapshots: [],
    storyEntities: [],
    timelineThreads: [
      { id: "main-plot", name: "主线脉络", color: "#1d6b6a" },
      { id: "sub-romance", name: "情感副线", color: "#8f3151" },
      { id: "sub-mystery", name: "悬疑解密", color: "#b7791f" },
    ],
    dailyWordCounts: {},
  };
}

async function openTimeline() {
  const app = await openWorkspace({ storage: seededStorage([timelineProject()]) });
  await app.page.getByRole("button", { name: "大纲规划" }).click();
  await app.page.locator(".planning-menu").getByRole("button", { name: "时间轴" }).click();
  await app.page.locator(".timeline-view").waitFor();
  return app;
}

/** The active project as the page stored it, after the 500 ms save delay. */
async function storedProject(app) {
  await app.page.clock.runFor(600);
  const library = JSON.parse(await app.storageItem("scrivetaidwel.mvp.library"));
  return library.projects.find((p) => p.id === library.activeProjectId);
}

const pillNames = (page) => page.locator(".thread-pill .thread-name").allTextContents();
const pill = (page, name) => page.locator(".thread-pill").filter({ hasText: name });
const cell = (page, itemId, threadId) => page.locator(`tr[data-item-id="${itemId}"] td[data-thread-id="${threadId}"]`);

test("rows in board order with badges and classes, cards read from metadata", async () => {
  const app = await openTimeline();
  try {
    const { page } = app;
    const rows = page.locator(".timeline-grid tbody tr");
    assert.deepEqual(await rows.evaluateAll((trs) => trs.map((tr) => [tr.dataset.itemId, tr.className])), [
      ["unit-1", "scene-row"],
      ["ch-1", "chapter-row"],
      ["ch-2", "chapter-row"],
    ]);
    assert.deepEqual(await page.locator(".timeline-badge").allTextContents(), ["单元", "章节", "章节"]);
    assert.equal(await page.locator(".timeline-corner").textContent(), "章节 / 单元");
    assert.equal(await cell(page, "ch-1", "main-plot").locator(".timeline-card-text").textContent(), "旧卡片");
    // Metadata that is not an object shows empty cards and no error.
    assert.equal(await cell(page, "ch-2", "main-plot").locator(".timeline-card-text").count(), 0);
    await cell(page, "ch-2", "main-plot").hover();
    assert.equal(await cell(page, "ch-2", "main-plot").getByText("双击添加剧情卡片").isVisible(), true);
    await app.screenshot("timeline-1280x820");
    assert.deepEqual(app.consoleErrors, []);
  } finally {
    await app.close();
  }
});

test("stored threads that are not a list read as none: the timeline shows and a thread can be added", async () => {
  for (const stored of ["主线脉络", { "main-plot": { id: "main-plot" } }]) {
    const app = await openWorkspace({ storage: seededStorage([{ ...timelineProject(), timelineThreads: stored }]) });
    try {
      const { page } = app;
      await page.getByRole("button", { name: "大纲规划" }).click();
      await page.locator(".planning-menu").getByRole("button", { name: "时间轴" }).click();
      await page.locator(".timeline-view").waitFor();
      assert.deepEqual(await pillNames(page), []);
      assert.deepEqual(await page.locator(".timeline-grid tbody tr").evaluateAll((trs) => trs.map((tr) => tr.dataset.itemId)), ["unit-1", "ch-1", "ch-2"]);
      await page.getByRole("button", { name: "添加故事线" }).click();
      assert.deepEqual(await pillNames(page), ["故事线 1"]);
      const project = await storedProject(app);
      assert.deepEqual(project.timelineThreads.map((t) => t.name), ["故事线 1"]);
      assert.equal(project.binder.length, 4);
      assert.deepEqual(app.consoleErrors, []);
    } finally {
      await app.close();
    }
  }
});

test("threads: the eighth takes the first colour, names follow the count, rename and recolour", async () => {
  const app = await openTimeline();
  try {
    const { page } = app;
    for (let i = 0; i < 5; i++) await page.getByRole("button", { name: "添加故事线" }).click();
    assert.deepEqual((await pillNames(page)).slice(3), ["故事线 4", "故事线 5", "故事线 6", "故事线 7", "故事线 8"]);
    let stored = await storedProject(app);
    assert.deepEqual(
      stored.timelineThreads.map((t) => t.color),
      ["#1d6b6a", "#8f3151", "#b7791f", "#2b5a9e", "#6c429c", "#276e43", "#c2512d", "#1d6b6a"],
    );

    // Rename: blank is refused and the field stays; Enter commits the trimmed name.
    await pill(page, "故事线 8").getByTitle("重命名故事线").click();
    const field = page.locator(".thread-rename-field");
    await field.fill("   ");
    await field.press("Enter");
    assert.equal(await field.isVisible(), true);
    // Enter or Escape that only ends an input method's composition does nothing.
    await field.fill(" 伏笔线 ");
    for (const key of ["Enter", "Escape"]) {
      await field.evaluate((input, k) => input.dispatchEvent(new KeyboardEvent("keydown", { key: k, isComposing: true, bubbles: true })), key);
    }
    assert.equal(await field.inputValue(), " 伏笔线 ");
    await field.press("Enter");
    assert.equal(await field.count(), 0);
    // A double click on the name starts renaming too; Escape cancels.
    await pill(page, "伏笔线").locator(".thread-name").dblclick();
    await field.fill("不要");
    await field.press("Escape");
    assert.equal(await pill(page, "不要").count(), 0);

    // Recolour: the chooser marks the current colour, a choice closes it.
    await pill(page, "伏笔线").getByTitle("更改故事线颜色").click();
    const chooser = page.locator(".thread-colour-chooser");
    assert.equal(await chooser.locator(".thread-colour").count(), 7);
    assert.equal(await chooser.locator(".thread-colour.active").getAttribute("title"), "孔雀绿");
    await chooser.getByTitle("紫罗兰").click();
    assert.equal(await chooser.count(), 0);
    stored = await storedProject(app);
    assert.deepEqual(stored.timelineThreads.at(-1), { id: stored.timelineThreads.at(-1).id, name: "伏笔线", color: "#6c429c" });
    assert.equal(new Set(stored.timelineThreads.map((t) => t.id)).size, 8);
  } finally {
    await app.close();
  }
});

test("deleting a thread asks first; cancelling keeps it; its cards stay in the metadata", async () => {
  const app = await openTimeline();
  try {
    const { page } = app;
    await page.evaluate(() => {
      window.__answers = [false, true];
      window.__asked = [];
      window.confirm = (text) => (window.__asked.push(text), window.__answers.shift());
    });
    await pill(page, "主线脉络").getByTitle("删除故事线").click();
    assert.deepEqual(await pillNames(page), ["主线脉络", "情感副线", "悬疑解密"]);
    await pill(page, "主线脉络").getByTitle("删除故事线").click();
    assert.deepEqual(await pillNames(page), ["情感副线", "悬疑解密"]);
    assert.deepEqual(await page.evaluate(() => window.__asked), [
      "确定要删除这条故事线吗？该故事线下的所有剧情卡片仍将保留在文件元数据中，但将不再在当前视图中显示。",
      "确定要删除这条故事线吗？该故事线下的所有剧情卡片仍将保留在文件元数据中，但将不再在当前视图中显示。",
    ]);
    const stored = await storedProject(app);
    assert.deepEqual(stored.timelineThreads.map((t) => t.id), ["sub-romance", "sub-mystery"]);
    assert.equal(stored.binder.find((i) => i.id === "ch-1").metadataJson, POV_METADATA);
    // Down to one thread, no delete button is left.
    await page.evaluate(() => (window.confirm = () => true));
    await pill(page, "情感副线").getByTitle("删除故事线").click();
    assert.equal(await page.getByTitle("删除故事线").count(), 0);
  } finally {
    await app.close();
  }
});

test("cards: a save keeps the other metadata keys, a second editor discards the first, empty cards stay", async () => {
  const app = await openTimeline();
  try {
    const { page } = app;
    const editor = page.locator(".timeline-card-editor textarea");
    // A second double click discards the first editor's text.
    await cell(page, "ch-1", "sub-romance").dblclick();
    await editor.fill("不会保存");
    await cell(page, "unit-1", "sub-romance").dblclick();
    assert.equal(await editor.count(), 1);
    assert.equal(await editor.getAttribute("placeholder"), "输入本章在该条线索上的剧情大纲...");
    await page.getByRole("button", { name: "取消" }).click();
    assert.equal(await cell(page, "ch-1", "sub-romance").locator(".timeline-card-text").count(), 0);

    // The edit button opens an editor holding the card; the save keeps POV, place and time.
    await cell(page, "ch-1", "main-plot").hover();
    await cell(page, "ch-1", "main-plot").getByRole("button", { name: "编辑" }).click();
    assert.equal(await editor.inputValue(), "旧卡片");
    await editor.fill("林照收到警告\n第二行");
    await page.getByRole("button", { name: "保存" }).click();
    assert.equal(await cell(page, "ch-1", "main-plot").locator(".timeline-card-text").innerText(), "林照收到警告\n第二行");
    await app.screenshot("timeline-card-saved");

    // A card on metadata that did not parse starts a fresh object.
    await cell(page, "ch-2", "sub-mystery").dblclick();
    await editor.fill("悬疑");
    await page.getByRole("button", { name: "保存" }).click();
    // A card saved empty keeps its key.
    await cell(page, "unit-1", "main-plot").dblclick();
    await page.getByRole("button", { name: "保存" }).click();

    const stored = await storedProject(app);
    const metadata = (id) => JSON.parse(stored.binder.find((i) => i.id === id).metadataJson);
    assert.deepEqual(metadata("ch-1"), {
      povCharacter: "c1", location: "l1", time: "清晨", timelineCards: { "main-plot": "林照收到警告\n第二行" },
    });
    assert.deepEqual(metadata("ch-2"), { timelineCards: { "sub-mystery": "悬疑" } });
    assert.deepEqual(metadata("unit-1"), { timelineCards: { "main-plot": "" } });
    assert.deepEqual(app.consoleErrors, []);
  } finally {
    await app.close();
  }
});

test("a long book renders the rows near view first and the rest as the grid scrolls", async () => {
  const long = timelineProject();
  long.binder = Array.from({ length: 90 }, (_, k) =>
    item(`c${k + 1}`, "chapter", `第${k + 1}章`, k + 1, JSON.stringify({ timelineCards: { "main-plot": `卡片${k + 1}` } })),
  );
  const app = await openWorkspace({ storage: seededStorage([long]) });
  try {
    const { page } = app;
    await page.getByRole("button", { name: "大纲规划" }).click();
    await page.locator(".planning-menu").getByRole("button", { name: "时间轴" }).click();
    const rendered = page.locator(".timeline-grid tr[data-item-id]");
    await rendered.first().waitFor();
    assert.ok((await rendered.count()) < 90, "not every row at once");
    const last = cell(page, "c90", "main-plot");
    for (let i = 0; i < 40 && !(await last.count()); i++) {
      await page.locator(".timeline-grid-scroll").evaluate((el) => el.scrollBy(0, 1500));
      await page.waitForTimeout(50);
    }
    assert.equal(await last.locator(".timeline-card-text").textContent(), "卡片90");
    assert.deepEqual(
      await rendered.evaluateAll((rows) => rows.map((r) => r.dataset.itemId)),
      Array.from({ length: 90 }, (_, k) => `c${k + 1}`),
    );
  } finally {
    await app.close();
  }
});

test("the sample project's timeline at 1280 and 760 px", async () => {
  const app = await openWorkspace({});
  try {
    const { page } = app;
    await page.getByRole("button", { name: "导入示例《vade》" }).click();
    await page.locator(".project-title", { hasText: "《vade》官方小说示例" }).waitFor();
    await page.getByRole("button", { name: "大纲规划" }).click();
    await page.locator(".planning-menu").getByRole("button", { name: "时间轴" }).click();
    assert.deepEqual(await page.locator(".timeline-thread-head").allInnerTexts(), ["主线脉络", "情感副线", "悬疑解密"]);
    assert.deepEqual(await page.locator(".timeline-grid tr[data-item-id]").evaluateAll((rows) => rows.map((r) => r.className)), [
      "scene-row", "chapter-row", "chapter-row", "chapter-row",
    ]);
    await app.screenshot("timeline-sample-1280");
    await page.setViewportSize({ width: 760, height: 820 });
    // The first column stays in place while the grid scrolls sideways.
    const scroller = page.locator(".timeline-grid-scroll");
    const before = await page.locator(".timeline-item-cell").first().boundingBox();
    await scroller.evaluate((el) => el.scrollBy(300, 0));
    const after = await page.locator(".timeline-item-cell").first().boundingBox();
    assert.equal(after.x, before.x);
    await app.screenshot("timeline-sample-760");
  } finally {
    await app.close();
  }
});
