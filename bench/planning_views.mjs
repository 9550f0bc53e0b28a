// The plot board and the outline table with the 3-million-character project
// of gen_large_project (580 binder items, 550 of them chapters and units,
// 75 characters and 75 locations), in headless Chromium with a fake desktop
// shell that loads the project from its JSON.
//
//   node bench/planning_views.mjs [BUILD]     (from the repository root, after the page is built)
//
// It measures, in the page:
//   switch:  click on the view's menu entry -> the first task after the next
//            frame (rendered, laid out and painted), board and outline, 7 times each;
//            for the board also click -> every card in the page (it renders the first
//            screenful first, the rest after its first frame)
//   drag:    a card dragged back and forth over other cards for about 3 seconds:
//            the frame intervals (requestAnimationFrame) from the frame before the
//            drag starts (its first move) to the mouse release, and how many live
//            reorders it made
//   drop:    the mouse release -> the board's commit of the new order done (the
//            release's handlers ran), and -> the first task after the next frame
//   bulk:    "应用" of the bulk status with 500 ticked rows -> the first task after the
//            next frame, with every ticked row in view showing the new status
//   typing:  a key press in an outline title cell -> the first task after the next frame
//   split:   the split-screen button -> the first task after the next frame, 5 times
//   thread:  "添加故事线" on the timeline -> the first task after the next frame, 5 times
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { REPO, openApp } from "../e2e/browser/harness.mjs";

const build = path.resolve(REPO, process.argv[2] ?? "build");
const BACK_END_KEYS = ["id", "title", "author", "targetWordCount", "updatedAt", "selectedItemId", "binder", "documents", "snapshots", "storyEntities"];
const ROOT = "/srv/novels";
const DIR = `${ROOT}/big`;

const work = mkdtempSync(path.join(tmpdir(), "planning-bench-"));
const jsonPath = path.join(work, "state.json");
execFileSync(path.join(build, "bench/gen_large_project"), ["--out", path.join(work, "project"), "--json", jsonPath], { stdio: "ignore" });
const full = JSON.parse(readFileSync(jsonPath, "utf8"));
rmSync(work, { recursive: true, force: true });
const loaded = JSON.stringify(Object.fromEntries(BACK_END_KEYS.map((k) => [k, full[k]])));
const chars = full.documents.reduce((sum, d) => sum + d.content.length, 0);
const boardCount = full.binder.filter((i) => i.type === "chapter" || i.type === "scene").length;
const entityCount = (type) => full.storyEntities.filter((e) => e.type === type).length;

const stub = {
  id: full.id, title: full.title, author: "", targetWordCount: 0, updatedAt: "2000-01-01T00:00:00.000Z",
  selectedItemId: null, binder: [], documents: [], snapshots: [], storyEntities: [], dirPath: DIR,
};
const app = await openApp({
  bridge: {
    get_default_projects_root: ROOT,
    prepare_data_root: ({ rootDir }) => rootDir,
    load_project: () => loaded,
    save_project: null,
    backup_project: null,
    search_project: [],
  },
  storage: {
    "scrivetaidwel.mvp.library": JSON.stringify({ activeProjectId: full.id, projects: [stub] }),
    "scrivetaidwel.data.root": ROOT,
    "scrivetaidwel.data.root.confirmed": "true",
    "scrivetaidwel.onboarding.completed": "true",
  },
});
const { page } = app;
await page.waitForFunction((n) => document.querySelectorAll(".binder-row").length >= n, 500, { timeout: 120_000 });
// Messages of the bulk bar would wait for a person; the page looks the dialog up on every call.
await page.evaluate(() => {
  window.alert = () => {};
  window.__nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
});

const summary = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
  return { n: sorted.length, p50: +at(50).toFixed(1), p95: +at(95).toFixed(1), max: +sorted[sorted.length - 1].toFixed(1) };
};

/**
 * Opens the planning menu (not timed), then times the click on `label` until
 * `ready` is in the page; with `all` ([selector, count]) also until `count`
 * elements match `selector`, as `{ ms, allMs }`.
 */
async function timeSwitch(label, ready, all) {
  await page.locator(".view-switch button", { hasText: "设定库" }).click();
  await page.locator(".view-switch .planning > button").click();
  return page.evaluate(
    async ({ label, ready, all }) => {
      const entry = [...document.querySelectorAll(".planning-menu button")].find((b) => b.textContent.includes(label));
      const t0 = performance.now();
      entry.click();
      await window.__nextFrame();
      const ms = performance.now() - t0;
      if (!document.querySelector(ready)) throw new Error(`${ready} not rendered`);
      if (!all) return ms;
      const [selector, count] = all;
      while (document.querySelectorAll(selector).length < count) {
        if (performance.now() - t0 > 10_000) throw new Error(`${selector}: fewer than ${count} after 10 s`);
        await new Promise((resolve) => requestAnimationFrame(resolve));
      }
      return { ms, allMs: performance.now() - t0 };
    },
    { label, ready, all },
  );
}

const switches = { board: [], boardAll: [], outline: [] };
for (let k = 0; k < 7; k++) {
  const board = await timeSwitch("剧情板", "#card-ch-1", [".plot-card", boardCount]);
  switches.board.push(board.ms);
  switches.boardAll.push(board.allMs);
  switches.outline.push(await timeSwitch("大纲表", ".outline-row"));
}
const cardsShown = await (async () => {
  await timeSwitch("剧情板", "#card-ch-1", [".plot-card", boardCount]);
  return page.locator(".plot-card").count();
})();

// A board drag: the first chapter's card (the second card, after its unit's)
// over the next five chapters of its unit, back and forth.
await page.locator(".editor-pane").evaluate((el) => el.scrollTo(0, 0));
const cards = page.locator(".plot-card");
const boxes = [];
for (let k = 0; k < 7; k++) boxes.push(await cards.nth(k).boundingBox());
await page.evaluate(() => {
  const bench = (window.__drag = { frames: [], reorders: 0, running: true, start: null, release: null, committed: null, painted: null });
  new MutationObserver(() => bench.reorders++).observe(document.querySelector(".board-grid"), { childList: true });
  // The drag starts with its first move; the release drops the card (drop, then dragend on the card).
  addEventListener("dragstart", (e) => (bench.start ??= e.timeStamp), true);
  addEventListener("drop", (e) => (bench.release ??= e.timeStamp), true);
  addEventListener("dragend", (e) => (bench.release ??= e.timeStamp), true);
  // The board commits its order in its own dragend handler; this window listener runs after it.
  addEventListener("dragend", () => {
    bench.committed = performance.now();
    window.__nextFrame().then(() => {
      bench.painted = performance.now();
      bench.running = false;
    });
  });
  const tick = (t) => {
    bench.frames.push(t);
    if (bench.running) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
});
const start = boxes[1];
await page.mouse.move(start.x + 30, start.y + 30);
await page.mouse.down();
await page.mouse.move(start.x + 40, start.y + 40, { steps: 4 });
const dragEnd = Date.now() + 3000;
let forward = true;
while (Date.now() < dragEnd) {
  const order = forward ? [2, 3, 4, 5, 6] : [5, 4, 3, 2, 1];
  for (const k of order) {
    const box = boxes[k];
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 4 });
  }
  forward = !forward;
}
const shownOrder = await page.evaluate(() => [...document.querySelectorAll(".plot-card")].map((card) => card.id));
await page.mouse.up();
await page.waitForFunction(() => window.__drag.painted !== null);
const drag = await page.evaluate(() => {
  const { frames, start, release, committed, painted, reorders } = window.__drag;
  if (start === null || release === null) throw new Error("the drag did not start or was not dropped");
  // The frames of the drag, with the one before its start so that the interval it starts in counts.
  const first = frames.findLastIndex((t) => t < start);
  const during = frames.slice(Math.max(first, 0)).filter((t) => t <= release);
  const gaps = during.slice(1).map((t, i) => t - during[i]);
  return { gaps, reorders, seconds: (during.at(-1) - during[0]) / 1000, commitMs: committed - release, dropMs: painted - release };
});
// The dropped order is the one the drag showed, and the board keeps it.
const keptOrder = await page.evaluate(() => [...document.querySelectorAll(".plot-card")].map((card) => card.id));
if (keptOrder.join() !== shownOrder.join()) throw new Error("the board does not keep the order the drag showed");

// Bulk status on 500 ticked rows.
await timeSwitch("大纲表", ".outline-row");
const bulk = await page.evaluate(async () => {
  // The table renders the rows in view: tick rows from the top, a view at a time, up to 500.
  const scroller = document.querySelector(".outline-scroller");
  let ticked = 0;
  while (ticked < 500) {
    for (const box of document.querySelectorAll(".outline-row:not(.selected) .tick-cell input")) {
      if (ticked === 500) break;
      box.click();
      ticked++;
    }
    scroller.scrollBy(0, scroller.clientHeight);
    await window.__nextFrame();
    await window.__nextFrame();
  }
  scroller.scrollTo(0, 0);
  await window.__nextFrame();
  await window.__nextFrame();
  const count = () => Number(document.querySelector(".bulk-count b").textContent);
  const chooser = document.querySelector(".bulk-status");
  const runs = [];
  for (const status of ["done", "revising", "done", "revising", "done"]) {
    const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
    setter.call(chooser, status);
    chooser.dispatchEvent(new Event("change", { bubbles: true }));
    await window.__nextFrame();
    const t0 = performance.now();
    document.querySelector(".bulk-apply-status").click();
    await window.__nextFrame();
    runs.push(performance.now() - t0);
    const shown = [...document.querySelectorAll(".outline-row.selected .cell-status select")];
    if (!shown.length || shown.some((select) => select.value !== status)) throw new Error(`a ticked row does not show ${status}`);
  }
  return { ticked: count(), runs };
});

// Typing in a title cell of the outline table.
const title = page.locator('.outline-row[data-item-id^="ch-"] .cell-title input').nth(3);
await title.scrollIntoViewIfNeeded();
await title.click();
await page.keyboard.press("End");
await page.evaluate(() => {
  const bench = (window.__typing = { samples: [] });
  document.addEventListener(
    "keydown",
    (e) => {
      const t0 = e.timeStamp;
      window.__nextFrame().then(() => bench.samples.push(performance.now() - t0));
    },
    true,
  );
});
for (let k = 0; k < 60; k++) {
  await page.keyboard.press("abcdefghij"[k % 10]);
  await page.waitForFunction((n) => window.__typing.samples.length >= n, k + 1);
}
const typing = await page.evaluate(() => window.__typing.samples);
const optionsBuilt = await page.locator(".outline-table option").count();

// Split screen on (it also brings the writing view back), then off again.
const splitOn = [];
for (let k = 0; k < 5; k++) {
  splitOn.push(
    await page.evaluate(async () => {
      const button = document.querySelector('[title="分屏对照模式"]');
      const t0 = performance.now();
      button.click();
      await window.__nextFrame();
      const ms = performance.now() - t0;
      if (!document.querySelector(".split-screen-container")) throw new Error("split screen not shown");
      button.click();
      await window.__nextFrame();
      return ms;
    }),
  );
}

// "添加故事线" on the timeline, the first and four more.
await timeSwitch("时间轴", ".timeline-add-thread");
const addThread = [];
for (let k = 0; k < 5; k++) {
  addThread.push(
    await page.evaluate(async () => {
      const heads = () => document.querySelectorAll(".timeline-thread-head").length;
      const before = heads();
      const t0 = performance.now();
      document.querySelector(".timeline-add-thread").click();
      await window.__nextFrame();
      if (heads() !== before + 1) throw new Error("no thread added");
      return performance.now() - t0;
    }),
  );
}

console.log(`project: ${chars.toLocaleString("en")} characters, ${full.binder.length} binder items, ${boardCount} board items, ${entityCount("character")} characters, ${entityCount("location")} locations`);
console.log(`board first render after the switch (ms): ${JSON.stringify(summary(switches.board))}, ${cardsShown} cards`);
console.log(`board every card in the page after the switch (ms): ${JSON.stringify(summary(switches.boardAll))}`);
console.log(`outline first render after the switch (ms): ${JSON.stringify(summary(switches.outline))}, ${optionsBuilt} chooser options in the table`);
const gaps = summary(drag.gaps);
console.log(`board drag (first move -> release): ${drag.reorders} live reorders in ${drag.seconds.toFixed(1)} s; frame interval (ms) ${JSON.stringify(gaps)}; ${(drag.gaps.length / drag.seconds).toFixed(1)} frames/s; frames over 20 ms: ${drag.gaps.filter((g) => g > 20).length}`);
console.log(`board drop, release -> order committed / -> next frame (ms): ${drag.commitMs.toFixed(1)} / ${drag.dropMs.toFixed(1)}`);
console.log(`bulk status on ${bulk.ticked} ticked rows, click -> next frame (ms): ${JSON.stringify(summary(bulk.runs))}`);
console.log(`outline title typing, key -> next frame (ms): ${JSON.stringify(summary(typing))}`);
console.log(`split screen on, click -> next frame (ms): ${JSON.stringify(summary(splitOn))}`);
console.log(`timeline "添加故事线", click -> next frame (ms): first ${addThread[0].toFixed(1)}, all ${JSON.stringify(summary(addThread))}`);
if (app.consoleErrors.length) console.log(`page errors: ${app.consoleErrors.slice(0, 3).join(" | ")}`);
await app.close();
process.exit(0);
