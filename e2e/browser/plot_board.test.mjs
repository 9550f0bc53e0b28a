// The plot board in the built page: cards in reading order, dragging with a
// live reorder committed at drag end, and the move and renumbering within
// the parent the card lands in that reach the stored library.
import { test } from "node:test";
import assert from "node:assert/strict";
import { showPlanningView, storedBook, withPlanning } from "./planning_fixture.mjs";

const cardIds = (page) => page.locator(".plot-card").evaluateAll((cards) => cards.map((c) => c.id.slice("card-".length)));
const sortOrders = (book) => Object.fromEntries(book.binder.map((i) => [i.id, i.sortOrder]));

test("cards show the board order, status, synopsis and progress; a click selects", async () => {
  await withPlanning(async (app) => {
    const { page } = app;
    await showPlanningView(page, "剧情板");
    // Reading order: units of two volumes with equal sort orders each followed by their chapters.
    assert.deepEqual(await cardIds(page), ["u1", "c1", "c2", "u2", "c3", "loose"]);
    const c1 = page.locator("#card-c1");
    assert.equal(await c1.getAttribute("class"), "plot-card active");
    assert.equal(await c1.locator(".card-status").textContent(), "草稿");
    assert.equal(await c1.locator(".card-synopsis").textContent(), "锚链落水。");
    assert.equal(await c1.locator(".card-words").textContent(), "4 / 3,000 字");
    assert.match(await c1.locator(".card-progress > div").getAttribute("style"), /width: 0\.13333/);
    // Target 0: an empty bar and the words over 0.
    const c2 = page.locator("#card-c2");
    assert.equal(await c2.locator(".card-synopsis").textContent(), "还没有摘要。");
    assert.equal(await c2.locator(".card-words").textContent(), "5 / 0 字");
    assert.equal(await c2.locator(".card-progress > div").getAttribute("style"), "width: 0%;");

    await c2.click();
    assert.equal(await c2.getAttribute("class"), "plot-card active");
    await app.screenshot("plot-board");
  });
});

test("a chapter dropped before the first unit becomes its first chapter; only that unit's chapters are renumbered", async () => {
  await withPlanning(async ({ page }) => {
    await showPlanningView(page, "剧情板");
    await page.locator("#card-c2").dragTo(page.locator("#card-u1"));
    assert.deepEqual(await cardIds(page), ["u1", "c2", "c1", "u2", "c3", "loose"]);
    const saved = await storedBook(page);
    assert.deepEqual(sortOrders(saved), { v1: 1, u1: 1, c1: 2, c2: 1, v2: 2, u2: 1, c3: 1, loose: 3, v3: 3 });
  });
});

test("a drag cancelled with Escape commits the order reached while the pointer moved", async () => {
  await withPlanning(async ({ page }) => {
    await showPlanningView(page, "剧情板");
    const source = await page.locator("#card-c3").boundingBox();
    const over = await page.locator("#card-c1").boundingBox();
    await page.mouse.move(source.x + 20, source.y + 20);
    await page.mouse.down();
    await page.mouse.move(source.x + 30, source.y + 30, { steps: 3 });
    await page.mouse.move(over.x + 20, over.y + 20, { steps: 5 });
    // Reordered while the pointer moves, before any drop.
    assert.deepEqual(await cardIds(page), ["u1", "c3", "c1", "c2", "u2", "loose"]);
    await page.keyboard.press("Escape");
    await page.mouse.up();
    await page.locator(".plot-card.dragging").waitFor({ state: "detached" });
    // c3 left the other volume's unit for the first place of u1.
    assert.deepEqual(await cardIds(page), ["u1", "c3", "c1", "c2", "u2", "loose"]);
    const saved = await storedBook(page);
    assert.deepEqual(sortOrders(saved), { v1: 1, u1: 1, c1: 2, c2: 3, v2: 2, u2: 1, c3: 1, loose: 3, v3: 3 });
    assert.equal(saved.binder.find((i) => i.id === "c3").parentId, "u1");
  });
});

test("text dragged in from outside never reorders the board; a card dropped on itself changes nothing", async () => {
  await withPlanning(async ({ page }) => {
    await showPlanningView(page, "剧情板");
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData("text/plain", "c3");
      for (const [type, id] of [["dragenter", "card-u1"], ["dragover", "card-u1"], ["drop", "card-u1"], ["dragend", "card-u1"]]) {
        document.getElementById(id).dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));
      }
    });
    assert.deepEqual(await cardIds(page), ["u1", "c1", "c2", "u2", "c3", "loose"]);
    assert.equal((await storedBook(page)).binder.find((i) => i.id === "c3").sortOrder, 1);

    const card = await page.locator("#card-c3").boundingBox();
    await page.mouse.move(card.x + 20, card.y + 20);
    await page.mouse.down();
    await page.mouse.move(card.x + 40, card.y + 40, { steps: 5 });
    await page.mouse.up();
    await page.locator(".plot-card.dragging").waitFor({ state: "detached" });
    assert.deepEqual(await cardIds(page), ["u1", "c1", "c2", "u2", "c3", "loose"]);
    const saved = await storedBook(page);
    assert.deepEqual(sortOrders(saved), { v1: 1, u1: 1, c1: 1, c2: 2, v2: 2, u2: 1, c3: 1, loose: 3, v3: 3 });
  });
});

test("新建章节 adds a card next to the selected chapter", async () => {
  await withPlanning(async ({ page }) => {
    await showPlanningView(page, "剧情板");
    await page.getByRole("button", { name: "新建章节", exact: true }).click();
    const active = page.locator(".plot-card.active h3");
    assert.equal(await active.textContent(), "第3章 新章节");
    const saved = await storedBook(page);
    const added = saved.binder.find((i) => i.title === "第3章 新章节");
    assert.equal(added.parentId, "u1");
  });
});
