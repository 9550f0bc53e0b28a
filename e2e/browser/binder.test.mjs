// The outline sidebar and the top bar in the built page (web debug mode, a
// local project): outline edits through the context menu, the two-step
// removal with its countdown, menu placement, and opening search results.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openApp } from "./harness.mjs";

const T0 = "2026-03-01T08:00:00.000Z";
const START = new Date("2026-03-02T09:00:00.000Z");

function item(id, type, parentId, sortOrder, title) {
  return {
    id, parentId, type, title, synopsis: "", status: "draft", targetWordCount: 3000, sortOrder,
    projectId: "book", includeInCompile: true, metadataJson: "{}", createdAt: T0, updatedAt: T0,
  };
}
const doc = (binderItemId, content = "") => ({
  id: `doc-${binderItemId}`, binderItemId, content, storagePath: "", format: "markdown", contentHash: "", updatedAt: T0,
});

/** Two volumes; the second one's chapter mentions a lighthouse. */
const book = {
  id: "book",
  title: "雾港",
  author: "作者",
  targetWordCount: 100000,
  updatedAt: T0,
  selectedItemId: "c1",
  binder: [
    item("v1", "volume", null, 1, "第一卷 启程"),
    item("u1", "scene", "v1", 1, "第一单元 出港"),
    item("c1", "chapter", "u1", 1, "第一章 起锚"),
    item("c2", "chapter", "u1", 2, "第二章 风起"),
    item("v2", "volume", null, 2, "第二卷 归航"),
    item("u2", "scene", "v2", 1, "第二单元 夜航"),
    item("c3", "chapter", "u2", 1, "第三章 深处"),
  ],
  documents: [doc("c1", "锚链落水。"), doc("c2"), doc("c3", "远处的灯塔忽明忽暗。")],
  snapshots: [],
  storyEntities: [
    {
      id: "ent-shen", type: "character", name: "沈闻", aliases: ["沈先生"], description: "修理钟表的旧友。",
      fields: {}, projectId: "book", createdAt: T0, updatedAt: T0,
    },
  ],
};

async function openBook(options = {}) {
  const app = await openApp({
    ...options,
    storage: {
      "scrivetaidwel.mvp.library": JSON.stringify({ activeProjectId: "book", projects: [book] }),
      "scrivetaidwel.onboarding.completed": "true",
    },
  });
  // Time moves only when a test runs it.
  // Installed a minute early, so pausing at START is never in the past on a busy machine.
  await app.page.clock.install({ time: new Date(START.getTime() - 60_000) });
  await app.page.clock.pauseAt(START);
  await app.page.reload();
  await app.page.locator(".binder-row").first().waitFor();
  return app;
}

async function withBook(run, options) {
  const app = await openBook(options);
  try {
    await run(app);
  } finally {
    await app.close();
  }
}

const rowTitles = (page) => page.locator(".binder-row .row-title").allTextContents();
const row = (page, title) => page.locator(".binder-row", { has: page.locator(".row-title", { hasText: title }) });
const activeTitle = (page) => page.locator(".binder-row.active .row-title").textContent();

async function menuEntry(page, title, entry) {
  await row(page, title).click({ button: "right" });
  await page.locator(".binder-menu button", { hasText: entry }).click();
}

async function storedBook(page) {
  await page.clock.runFor(600); // the debounced save
  const library = JSON.parse(await page.evaluate(() => localStorage.getItem("scrivetaidwel.mvp.library")));
  return library.projects.find((p) => p.id === "book");
}

test("adds, renames, duplicates, moves and excludes chapters through the sidebar", async () => {
  await withBook(
    async ({ page }) => {
      await page.getByTitle("新建章节 (章)").click();
      assert.equal(await activeTitle(page), "第3章 新章节");

      await menuEntry(page, "第3章 新章节", "重命名");
      assert.equal(await activeTitle(page), "雨夜");

      await menuEntry(page, "雨夜", "复制章节与正文");
      assert.equal(await activeTitle(page), "雨夜 副本");

      await menuEntry(page, "雨夜 副本", "上移");
      await menuEntry(page, "雨夜 副本", "从导出中排除");
      assert.equal(await row(page, "雨夜 副本").locator(".row-status").textContent(), "不导出");
      assert.deepEqual((await rowTitles(page)).slice(0, 6), [
        "第一卷 启程", "第一单元 出港", "第一章 起锚", "第二章 风起", "雨夜 副本", "雨夜",
      ]);

      const saved = await storedBook(page);
      const byTitle = (title) => saved.binder.find((i) => i.title === title);
      assert.equal(byTitle("雨夜").parentId, "u1");
      assert.deepEqual([byTitle("雨夜 副本").sortOrder, byTitle("雨夜").sortOrder], [3, 4]);
      assert.equal(byTitle("雨夜 副本").includeInCompile, false);
      assert.equal(saved.documents.filter((d) => [byTitle("雨夜").id, byTitle("雨夜 副本").id].includes(d.binderItemId)).length, 2);

      // A new volume and a new note go to the root.
      await page.getByTitle("新建分卷 (卷)").click();
      assert.equal(await activeTitle(page), "第3卷 新分卷");
      await page.getByTitle("新建灵感/资料笔记").click();
      assert.equal(await activeTitle(page), "灵感抽屉");
    },
    { promptAnswers: ["  雨夜  "] },
  );
});

test("removing a unit takes two steps, the second behind a 5-second countdown", async () => {
  await withBook(async ({ page }) => {
    await menuEntry(page, "第一单元 出港", "删除单元及 2 个下级");
    const dialog = page.getByRole("dialog");
    await dialog.getByText("确认删除单元").waitFor();
    assert.match(await dialog.textContent(), /该节点下含有 2 个子项目。/);
    assert.match(await dialog.textContent(), /项目：雾港/);
    await dialog.getByRole("button", { name: "下一步 (强确认)" }).click();

    const confirm = dialog.getByRole("button", { name: /🔥/ });
    assert.equal(await confirm.textContent(), "🔥 请冷静考虑 (5s)");
    assert.equal(await confirm.isDisabled(), true);
    // One tick per second; each tick is scheduled after the page renders the last.
    for (const left of [4, 3, 2, 1]) {
      await page.clock.runFor(1000);
      await dialog.getByRole("button", { name: `🔥 请冷静考虑 (${left}s)` }).waitFor();
      assert.equal(await confirm.isDisabled(), true);
    }
    await page.clock.runFor(1000);
    await dialog.getByRole("button", { name: "🔥 我已完全知晓风险，确认彻底删除" }).waitFor();
    await confirm.click();
    await dialog.waitFor({ state: "detached" });

    assert.deepEqual(await rowTitles(page), ["第一卷 启程", "第二卷 归航", "第二单元 夜航", "第三章 深处"]);
    assert.equal(await activeTitle(page), "第二单元 夜航", "the selection moved to the first unit or chapter left");

    // A chapter without children goes after one confirmation.
    await menuEntry(page, "第三章 深处", "删除章节");
    await dialog.getByRole("button", { name: "确认删除" }).click();
    assert.deepEqual(await rowTitles(page), ["第一卷 启程", "第二卷 归航", "第二单元 夜航"]);

    const saved = await storedBook(page);
    assert.deepEqual(saved.binder.map((i) => i.id), ["v1", "v2", "u2"]);
    assert.deepEqual(saved.documents, []);
  });
});

test("giving up the removal keeps the unit and resets the countdown", async () => {
  await withBook(async ({ page }) => {
    await menuEntry(page, "第二单元 夜航", "删除单元");
    const dialog = page.getByRole("dialog");
    await dialog.getByRole("button", { name: "下一步 (强确认)" }).click();
    await dialog.getByRole("button", { name: "放弃删除" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.ok((await rowTitles(page)).includes("第二单元 夜航"));
    // Opening again starts at the first step, with no countdown left over.
    await menuEntry(page, "第二单元 夜航", "删除单元");
    await dialog.getByRole("button", { name: "下一步 (强确认)" }).click();
    assert.equal(await dialog.getByRole("button", { name: /🔥/ }).textContent(), "🔥 请冷静考虑 (5s)");
  });
});

test("the context menu stays inside the window and closes on Escape", async () => {
  await withBook(async ({ page, screenshot }) => {
    await page.setViewportSize({ width: 1280, height: 600 });
    const last = row(page, "第三章 深处");
    await last.scrollIntoViewIfNeeded();
    const box = await last.boundingBox();
    await page.mouse.click(box.x + 40, box.y + box.height / 2, { button: "right" });
    const menu = page.locator(".binder-menu");
    const placed = await menu.evaluate((el) => ({ left: el.style.left, top: el.style.top }));
    assert.equal(placed.top, "152px", "600 - 438 - 10");
    assert.equal(placed.left, `${Math.round(box.x + 40)}px`);
    const rect = await menu.boundingBox();
    assert.ok(rect.y + rect.height <= 590, "the menu ends inside the window");
    await screenshot("binder-menu-clamped");
    await page.keyboard.press("Escape");
    await menu.waitFor({ state: "detached" });

    // The "more" button opens it at its own lower right corner.
    await last.hover();
    const more = last.locator(".row-more");
    const moreBox = await more.boundingBox();
    await more.click();
    const fromButton = await menu.evaluate((el) => ({ left: parseFloat(el.style.left), top: parseFloat(el.style.top) }));
    assert.equal(fromButton.left, moreBox.x + moreBox.width - 4);
    assert.equal(fromButton.top, 152);
    await page.mouse.click(800, 300);
    await menu.waitFor({ state: "detached" });
  });
});

test("a search hit inside a collapsed volume expands it and selects the item", async () => {
  await withBook(async ({ page, screenshot }) => {
    await row(page, "第二卷 归航").click();
    assert.ok(!(await rowTitles(page)).includes("第三章 深处"), "the volume is collapsed");

    await page.getByPlaceholder("搜索章节、设定、正文").fill("灯塔");
    await page.clock.runFor(200);
    const results = page.locator(".search-results");
    await results.waitFor();
    assert.equal(await results.locator(".search-results-head").textContent(), "找到 1 个全文匹配项 (SQLite FTS5)：");
    assert.deepEqual(await results.locator("mark").allTextContents(), ["灯塔"]);
    await screenshot("binder-search");
    await results.locator(".search-hit").click();

    assert.equal(await page.getByPlaceholder("搜索章节、设定、正文").inputValue(), "");
    await results.waitFor({ state: "detached" });
    assert.equal(await activeTitle(page), "第三章 深处");
    assert.ok((await rowTitles(page)).includes("第二单元 夜航"), "the volume is expanded again");
  });
});

test("an entity hit switches to the story bible view", async () => {
  await withBook(async ({ page }) => {
    await page.getByPlaceholder("搜索章节、设定、正文").fill("钟表");
    await page.clock.runFor(200);
    const hit = page.locator(".search-hit");
    assert.equal(await hit.locator(".search-badge").textContent(), "角色");
    await hit.click();
    await page.locator(".editor-pane.view-bible").waitFor();
    assert.equal(await page.locator(".view-switch > button.active").textContent(), " 设定库");
  });
});

test("the selection bubble is gone once the rename prompt closes", async () => {
  await withBook(
    async ({ page }) => {
      const editor = page.locator(".editor-pane .ProseMirror");
      await editor.click();
      await page.keyboard.press("End");
      await page.keyboard.press("Shift+Home");
      const bubble = page.locator(".selection-bubble");
      await bubble.waitFor();
      await menuEntry(page, "第一章 起锚", "重命名");
      assert.equal(await activeTitle(page), "起锚之章");
      assert.equal(await bubble.count(), 0);
      // Selecting again shows it again.
      await editor.click();
      await page.keyboard.press("End");
      await page.keyboard.press("Shift+Home");
      await bubble.waitFor();
    },
    { promptAnswers: ["起锚之章"] },
  );
});

test("typing into a chapter brings its row's count, its unit's and volume's, and the totals up to date", async () => {
  await withBook(async ({ page }) => {
    const badge = (title) => row(page, title).locator(".word-badge");
    assert.equal(await badge("第一章 起锚").textContent(), "4字");
    const editor = page.locator(".editor-pane .ProseMirror");
    await editor.click();
    await page.keyboard.press("Control+End");
    await page.keyboard.type("灯塔亮了");
    // The sidebar takes typed text in a render after the key's frame: it follows, and stays in step.
    await page.locator(".today-words", { hasText: "当前章节 8 字，项目累计 17 字" }).waitFor({ timeout: 5000 });
    assert.deepEqual(
      await Promise.all(["第一卷 启程", "第一单元 出港", "第一章 起锚", "第二章 风起"].map((title) => badge(title).textContent())),
      ["8字", "8字", "8字", "0字"],
    );
    // A selection is not held back behind the typing.
    await row(page, "第三章 深处").click();
    assert.equal(await activeTitle(page), "第三章 深处");
  });
});
