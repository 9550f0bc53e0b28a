// A book of two volumes with several units each, numbered within their
// parents and listed in the order they were added: the board, the outline
// table and the timeline all show it in reading order, and a drag on the
// board moves a card within its unit or into another one, renumbering only
// the chapters of the unit it lands in.
import { test } from "node:test";
import assert from "node:assert/strict";
import { item, showPlanningView, storedBook, withPlanning } from "./planning_fixture.mjs";

function twoVolumeBook() {
  const chapter = (id, parent, n, title) => item(id, "chapter", parent, n, title);
  return {
    id: "book", title: "两卷书", author: "作者", targetWordCount: 100000, updatedAt: "2026-03-01T08:00:00.000Z",
    selectedItemId: "a1",
    binder: [
      item("V2", "volume", null, 2, "第二卷"),
      item("C", "scene", "V2", 1, "单元丙"),
      chapter("c2", "C", 2, "第七章"),
      chapter("c1", "C", 1, "第六章"),
      item("D", "scene", "V2", 2, "单元丁"),
      chapter("d1", "D", 1, "第八章"),
      item("V1", "volume", null, 1, "第一卷"),
      item("B", "scene", "V1", 2, "单元乙"),
      chapter("b1", "B", 1, "第四章"),
      chapter("b2", "B", 2, "第五章"),
      item("A", "scene", "V1", 1, "单元甲"),
      chapter("a3", "A", 3, "第三章"),
      chapter("a1", "A", 1, "第一章"),
      chapter("a2", "A", 2, "第二章"),
    ],
    documents: [],
    snapshots: [],
    storyEntities: [],
    timelineThreads: [{ id: "main", name: "主线", color: "#1d6b6a" }],
  };
}

const READING = ["A", "a1", "a2", "a3", "B", "b1", "b2", "C", "c1", "c2", "D", "d1"];
const cardIds = (page) => page.locator(".plot-card").evaluateAll((cards) => cards.map((c) => c.id.slice("card-".length)));
const places = (book) => Object.fromEntries(book.binder.map((i) => [i.id, `${i.parentId}:${i.sortOrder}`]));

test("the board, the outline table and the timeline list the book in reading order", async () => {
  await withPlanning(async ({ page }) => {
    await showPlanningView(page, "剧情板");
    assert.deepEqual(await cardIds(page), READING);
    // Tall enough for the table to render every row at once.
    await page.setViewportSize({ width: 1280, height: 1600 });
    await showPlanningView(page, "大纲表");
    await page.locator(".outline-table").waitFor();
    assert.deepEqual(await page.locator(".outline-row").evaluateAll((rows) => rows.map((r) => r.dataset.itemId)), READING);
    await showPlanningView(page, "时间轴");
    await page.locator(".timeline-view").waitFor();
    const rows = page.locator(".timeline-grid tbody tr");
    assert.deepEqual(await rows.evaluateAll((trs) => trs.map((tr) => tr.dataset.itemId)), READING);
  }, { book: twoVolumeBook() });
});

test("a drag within a unit and one into a unit of the other volume renumber only the unit each lands in", async () => {
  await withPlanning(async ({ page }) => {
    await showPlanningView(page, "剧情板");
    const before = places(await storedBook(page));

    await page.locator("#card-a1").dragTo(page.locator("#card-a3"));
    assert.deepEqual(await cardIds(page), ["A", "a2", "a3", "a1", "B", "b1", "b2", "C", "c1", "c2", "D", "d1"]);
    let saved = places(await storedBook(page));
    assert.deepEqual(saved, { ...before, a2: "A:1", a3: "A:2", a1: "A:3" });

    await page.locator("#card-d1").dragTo(page.locator("#card-b2"));
    assert.deepEqual(await cardIds(page), ["A", "a2", "a3", "a1", "B", "b1", "d1", "b2", "C", "c1", "c2", "D"]);
    saved = places(await storedBook(page));
    assert.deepEqual(saved, { ...before, a2: "A:1", a3: "A:2", a1: "A:3", d1: "B:2", b2: "B:3" });
  }, { book: twoVolumeBook() });
});
