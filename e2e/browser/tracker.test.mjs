// The writing tracker in a browser (web debug mode) at a fixed moment in
// Asia/Shanghai just after local midnight, when UTC is still on the day
// before: every figure must follow the local calendar.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openApp } from "./harness.mjs";
import { seededStorage } from "./workspace_fixture.mjs";

// 00:30 on Thursday 5 March 2026 in Shanghai; 16:30 on Wednesday 4 March in UTC.
const NOW = new Date("2026-03-04T16:30:00.000Z");
const T0 = "2026-03-01T08:00:00.000Z";

const item = (id, type, sortOrder) => ({
  id, parentId: null, type, title: id, synopsis: "", status: "draft", targetWordCount: 0, sortOrder,
  projectId: "p-track", includeInCompile: true, metadataJson: "{}", createdAt: T0, updatedAt: T0,
});
const doc = (binderItemId, content) => ({
  id: `doc-${binderItemId}`, binderItemId, content, storagePath: "", format: "markdown", contentHash: "", updatedAt: T0,
});

function trackedProject(dailyWordCounts) {
  return {
    id: "p-track", title: "统计测试", author: "作者", targetWordCount: 100000, updatedAt: T0, selectedItemId: "ch",
    binder: [item("ch", "chapter", 1), item("unit", "scene", 2), item("note", "note", 3)],
    // 5 + 3 words in the chapter and the unit; the note's 4 and the orphan's 6 are not the book's.
    documents: [doc("ch", "一二三四五"), doc("unit", "六七八"), doc("note", "笔记四字"), doc("gone", "已删除六字")],
    snapshots: [], storyEntities: [], timelineThreads: [], dailyWordCounts,
  };
}

async function openTracker(dailyWordCounts, storage = {}) {
  const app = await openApp({
    timezoneId: "Asia/Shanghai",
    storage: { ...seededStorage([trackedProject(dailyWordCounts)]), ...storage },
    beforeLoad: async (page) => {
      await page.clock.install({ time: NOW });
      await page.clock.pauseAt(new Date(NOW.getTime() + 60_000));
    },
  });
  await app.page.getByRole("button", { name: "创作统计" }).click();
  await app.page.locator(".tracker-view").waitFor();
  return app;
}

const text = (page, selector) => page.locator(selector).first().innerText();

test("figures by the Shanghai calendar just after local midnight", async () => {
  const app = await openTracker({
    "2026-03-05": 2500, // today in Shanghai
    "2026-03-04": 500, // today in UTC
    "2026-03-03": 500,
    "2026-03-01": 4000,
    "2025-03-02": 10,
    "2025-03-01": 7, // before the heat map's first day
  });
  try {
    const { page } = app;
    assert.equal(await page.evaluate(() => new Date().getDate()), 5, "the page runs at Shanghai's date");
    assert.equal(await text(page, ".ring-percent"), "100%");
    assert.equal(await text(page, ".ring-words"), "2500 / 2000 字");
    assert.equal(await text(page, ".tracker-goal-met"), "今日目标已达成！");
    assert.deepEqual(await page.locator(".tracker-summary-value").allInnerTexts(), ["8 字", "7,517 字", "3 天"]);

    const bars = page.locator(".tracker-bar-column");
    assert.deepEqual(await page.locator(".tracker-bar-label").allInnerTexts(), ["2/27", "2/28", "3/1", "3/2", "3/3", "3/4", "3/5"]);
    assert.deepEqual(
      await bars.evaluateAll((cols) => cols.map((c) => [c.title, c.firstChild.firstChild.style.height, c.querySelector(".goal-met") !== null])),
      [
        ["0 字", "8%", false],
        ["0 字", "8%", false],
        ["4000 字", "80%", true],
        ["0 字", "8%", false],
        ["500 字", "10%", false],
        ["500 字", "10%", false],
        ["2500 字", "50%", true],
      ],
    );

    const cells = page.locator(".tracker-heat-grid .heat-cell");
    assert.equal(await cells.count(), 371);
    const first = cells.first();
    assert.equal(await first.getAttribute("data-date"), "2025-03-02");
    assert.equal(await first.getAttribute("title"), "2025-03-02 : 写入了 10 字");
    assert.equal(await cells.last().getAttribute("data-date"), "2026-03-07");
    const levelOf = (date) => page.locator(`.heat-cell[data-date="${date}"]`).getAttribute("class");
    assert.deepEqual(
      await Promise.all(["2026-03-01", "2026-03-03", "2026-03-05", "2026-03-06"].map(levelOf)),
      ["heat-cell level-3", "heat-cell level-1", "heat-cell level-2", "heat-cell level-0"],
    );
    // Today is the fifth cell of the last column (Thursday).
    assert.equal(await cells.nth(368).getAttribute("data-date"), "2026-03-05");
    assert.deepEqual(await page.locator(".tracker-weekdays span").allInnerTexts(), ["周日", "", "周二", "", "周四", "", "周六"]);
    await app.screenshot("tracker-shanghai-1280x820");
    assert.deepEqual(app.consoleErrors, []);
  } finally {
    await app.close();
  }
});

test("the goal: typed over, digit by digit, below 100, and a stored goal that is not a number", async () => {
  const app = await openTracker({ "2026-03-05": 1500, "2026-03-04": 900 }, { "scrivetaidwel.dailyGoal": "很多" });
  try {
    const { page } = app;
    const field = page.locator(".tracker-goal input");
    assert.equal(await field.inputValue(), "2000");
    assert.equal(await text(page, ".ring-percent"), "75%");
    assert.equal(await page.locator(".tracker-goal-met").count(), 0);

    // Typing 3000 over the whole field gives 3000.
    await field.selectText();
    await page.keyboard.type("3000");
    assert.equal(await field.inputValue(), "3000");
    assert.equal(await app.storageItem("scrivetaidwel.dailyGoal"), "3000");
    assert.equal(await text(page, ".ring-words"), "1500 / 3000 字");

    // Digit by digit: the goal changes only once the digits read 100 or more.
    await field.fill("");
    for (const [key, shown, stored] of [["1", "1", "3000"], ["2", "12", "3000"], ["0", "120", "120"], ["0", "1200", "1200"]]) {
      await page.keyboard.type(key);
      assert.equal(await field.inputValue(), shown);
      assert.equal(await app.storageItem("scrivetaidwel.dailyGoal"), stored);
    }
    assert.equal(await text(page, ".ring-percent"), "100%");
    assert.equal(await text(page, ".tracker-goal-met"), "今日目标已达成！");

    // Below 100 is ignored: the goal stays and the field shows it again on leaving.
    await field.fill("50");
    assert.equal(await app.storageItem("scrivetaidwel.dailyGoal"), "1200");
    await field.blur();
    assert.equal(await field.inputValue(), "1200");

    // The goal is read anew on the next display.
    await page.evaluate(() => localStorage.setItem("scrivetaidwel.dailyGoal", "5000"));
    await page.getByRole("button", { name: "稿件" }).click();
    await page.getByRole("button", { name: "创作统计" }).click();
    assert.equal(await field.inputValue(), "5000");
    assert.equal(await text(page, ".ring-words"), "1500 / 5000 字");
  } finally {
    await app.close();
  }
});

test("the sample project's tracker at 1280 and 760 px", async () => {
  const app = await openApp({ timezoneId: "Asia/Shanghai" });
  try {
    const { page } = app;
    await page.getByRole("button", { name: "导入示例《vade》" }).click();
    await page.locator(".project-title", { hasText: "《vade》官方小说示例" }).waitFor();
    await page.getByRole("button", { name: "创作统计" }).click();
    await page.locator(".tracker-view").waitFor();
    // The sample has no counts yet: nothing today, no streak, every bar a stub.
    assert.deepEqual((await page.locator(".tracker-summary-value").allInnerTexts()).slice(1), ["0 字", "0 天"]);
    assert.deepEqual(await page.locator(".tracker-bar").evaluateAll((bars) => bars.map((b) => b.style.height)), Array(7).fill("8%"));
    assert.equal(await page.locator(".tracker-bar.goal-met").count(), 0);
    await app.screenshot("tracker-sample-1280");
    await page.setViewportSize({ width: 760, height: 820 });
    await app.screenshot("tracker-sample-760");
    // A heat map wider than its card opens on the current week.
    await page.setViewportSize({ width: 1280, height: 820 });
    await page.getByRole("button", { name: "稿件" }).click();
    await page.getByRole("button", { name: "创作统计" }).click();
    const heat = page.locator(".tracker-heat");
    const [scrollLeft, scrollWidth, clientWidth] = await heat.evaluate((el) => [el.scrollLeft, el.scrollWidth, el.clientWidth]);
    assert.ok(scrollWidth > clientWidth, "the map is wider than its card here");
    assert.ok(Math.abs(scrollLeft + clientWidth - scrollWidth) <= 1, "scrolled to the end");
    assert.deepEqual(app.consoleErrors, []);
  } finally {
    await app.close();
  }
});

test("a stored goal of 0 reads as the default: no NaN%, no day met without words", async () => {
  const app = await openTracker({ "2026-03-05": 0, "2026-03-04": 300 }, { "scrivetaidwel.dailyGoal": "0" });
  try {
    const { page } = app;
    assert.equal(await text(page, ".ring-percent"), "0%");
    assert.equal(await text(page, ".ring-words"), "0 / 2000 字");
    assert.equal(await page.locator(".tracker-goal-met").count(), 0);
    assert.equal(await page.locator(".tracker-bar.goal-met").count(), 0);
  } finally {
    await app.close();
  }
});
