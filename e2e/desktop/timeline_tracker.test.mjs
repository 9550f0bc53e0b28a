// The timeline and the writing tracker in the real window: a card written
// on the timeline reaches project.sqlite with the save, and words typed in
// the chapter show as today's words in the tracker. Screenshots of both
// views at 1280 px and at the window's minimum width (1060 px; the narrow
// 760 px layout can only be seen in the browser tests) go to
// test-output/desktop/ to be looked at.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { waitFor } from "./webdriver.mjs";
import { bodyText, clickButton, confirmDataRoot, createProject, dataRootDialog, freshHome, startProgram, typeIntoChapter } from "./workspace.mjs";

const OUTPUT = join(import.meta.dirname, "../../test-output/desktop");
const CARD = "林照在雨夜收到警告信";
const WIDTHS = [1280, 1060];

function metadataInDatabase(file, title) {
  const script =
    "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); print(c.execute('select metadata_json from binder_items where title=?',(sys.argv[2],)).fetchone()[0])";
  const run = spawnSync("python3", ["-c", script, file, title], { encoding: "utf8" });
  assert.equal(run.status, 0, run.stderr);
  return JSON.parse(run.stdout);
}

async function screenshot(driver, name, width) {
  await driver.cmd("POST", "/window/rect", { width, height: 900 });
  await waitFor(() => driver.run((w) => Math.abs(window.innerWidth - w) < 40, width), { what: `a window ${width} px wide` });
  // Two frames at the new size before the picture is taken.
  await driver.runAsync(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const png = await driver.cmd("GET", "/screenshot");
  mkdirSync(OUTPUT, { recursive: true });
  writeFileSync(join(OUTPUT, `${name}-${width}.png`), Buffer.from(png, "base64"));
}

const switchToTimeline = async (driver) => {
  assert.ok(await clickButton(driver, "大纲规划 ▾"), "the planning menu");
  assert.ok(await driver.run(() => {
    const entry = [...document.querySelectorAll(".planning-menu button")].find((b) => b.textContent.trim() === "时间轴");
    entry?.click();
    return Boolean(entry);
  }));
  await waitFor(() => driver.run(() => document.querySelector(".timeline-view") !== null), { what: "the timeline" });
};

test("a timeline card reaches project.sqlite; typed words show in the tracker", { timeout: 180000 }, async () => {
  const { env } = freshHome();
  const driver = await startProgram(env);
  try {
    await dataRootDialog(driver);
    await confirmDataRoot(driver);
    const created = await createProject(driver);
    await typeIntoChapter(driver, "雨夜里有人敲门。");
    await waitFor(async () => (await bodyText(driver)).includes("✓ 已保存至物理文件"), { what: "the first save", timeout: 15000 });

    await switchToTimeline(driver);
    // A new project may start without threads; a thread of its own gives the card a column.
    const threadsBefore = await driver.run(() => document.querySelectorAll(".thread-pill").length);
    assert.ok(await clickButton(driver, "添加故事线"));
    await waitFor(() => driver.run((n) => document.querySelectorAll(".thread-pill").length === n + 1, threadsBefore), { what: "the new thread" });
    assert.equal(await driver.run(() => [...document.querySelectorAll(".thread-name")].at(-1).textContent), `故事线 ${threadsBefore + 1}`);
    const chapterId = await driver.run(() => document.querySelector(".timeline-grid tr.chapter-row")?.dataset.itemId);
    assert.ok(chapterId, "a chapter row");
    await driver.run((id) => {
      const cell = [...document.querySelectorAll(`tr[data-item-id="${id}"] td.timeline-card-cell`)].at(-1);
      cell.dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
    }, chapterId);
    await waitFor(() => driver.run(() => document.querySelector(".timeline-card-editor textarea") !== null), { what: "the card editor" });
    const field = Object.values(await driver.cmd("POST", "/element", { using: "css selector", value: ".timeline-card-editor textarea" }))[0];
    await driver.cmd("POST", `/element/${field}/value`, { text: CARD });
    assert.ok(await clickButton(driver, "保存"));
    await waitFor(async () => (await bodyText(driver)).includes(CARD), { what: "the card in the grid" });
    const title = await driver.run((id) => document.querySelector(`tr[data-item-id="${id}"] .timeline-item-title`).textContent, chapterId);
    await waitFor(() => Object.values(metadataInDatabase(join(created.dirPath, "project.sqlite"), title).timelineCards ?? {}).includes(CARD), {
      what: "the card in project.sqlite after the save",
      timeout: 15000,
    });
    for (const width of WIDTHS) await screenshot(driver, "timeline", width);

    await driver.cmd("POST", "/window/rect", { width: 1280, height: 900 });
    assert.ok(await clickButton(driver, "创作统计"));
    await waitFor(() => driver.run(() => document.querySelector(".tracker-view") !== null), { what: "the tracker" });
    // "雨夜里有人敲门" counts 7 words, added today.
    assert.equal(await driver.run(() => document.querySelector(".ring-words").textContent), "7 / 2000 字");
    assert.equal(await driver.run(() => document.querySelectorAll(".tracker-heat-grid .heat-cell").length), 371);
    for (const width of WIDTHS) await screenshot(driver, "tracker", width);

    // The sample project in both views.
    await driver.cmd("POST", "/window/rect", { width: 1280, height: 900 });
    // The import ends with a message box; the click is made after the script returns, so the box does not hold it.
    await driver.run(() => {
      const button = [...document.querySelectorAll("button")].find((b) => b.textContent.includes("导入示例《vade》"));
      setTimeout(() => button.click(), 0);
    });
    const message = await waitFor(async () => {
      try {
        return await driver.cmd("GET", "/alert/text");
      } catch {
        return null;
      }
    }, { what: "the import's message" });
    assert.match(message, /导入成功/);
    await driver.cmd("POST", "/alert/accept", {});
    await waitFor(() => driver.run(() => document.querySelector(".project-title")?.textContent === "《vade》官方小说示例"), {
      what: "the sample project",
    });
    await switchToTimeline(driver);
    assert.deepEqual(await driver.run(() => [...document.querySelectorAll(".timeline-thread-head")].map((h) => h.textContent)), [
      "主线脉络",
      "情感副线",
      "悬疑解密",
    ]);
    assert.equal(await driver.run(() => document.querySelectorAll(".timeline-grid tr[data-item-id]").length), 4);
    for (const width of WIDTHS) await screenshot(driver, "timeline-sample", width);
    await driver.cmd("POST", "/window/rect", { width: 1280, height: 900 });
    assert.ok(await clickButton(driver, "创作统计"));
    await waitFor(() => driver.run(() => document.querySelector(".tracker-view") !== null), { what: "the tracker" });
    for (const width of WIDTHS) await screenshot(driver, "tracker-sample", width);
  } finally {
    await driver.stop();
  }
});
