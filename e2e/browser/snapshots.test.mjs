// Snapshots of a chapter in the browser: the cap of 15 per document, the
// quick compare, and the history browser with its two views and restore.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openApp } from "./harness.mjs";
import { fakeBackEnd, folderProject, seededStorage, until, waitForManuscriptText } from "./workspace_fixture.mjs";

const OLD = "2026-01-05T08:00:00.000Z";

function snapshot(id, documentId, title, content, createdAt = OLD, note = "") {
  return { id, documentId, title, content, note, createdAt };
}

async function openChapter(text, snapshots) {
  const project = folderProject("a", "雾城纪事", text);
  project.snapshots = snapshots;
  const backEnd = fakeBackEnd([project]);
  const storage = { ...seededStorage([project]), "scrivetaidwel.inspector.activeTab": "history" };
  const app = await openApp({ bridge: backEnd.bridge, storage });
  await app.page.locator(".snapshots-panel").waitFor();
  return { app, backEnd };
}

const rows = (page) => page.locator(".snapshot-row");

test("the sixteenth snapshot of a chapter drops its oldest; other chapters keep theirs", async () => {
  const { app, backEnd } = await openChapter("<p>林昭推开了门。</p>", [
    snapshot("s-other", "b-doc", "别的章节快照", "<p>别处</p>"),
    snapshot("s-oldest", "a-doc", "最早的快照", "<p>旧稿</p>"),
  ]);
  try {
    const { page } = app;
    await page.getByRole("button", { name: "创建当前快照" }).click();
    await assertRows(page, 2);
    for (let n = 0; n < 14; n++) await page.getByRole("button", { name: "创建当前快照" }).click();
    await assertRows(page, 15);
    const titles = await page.locator(".snapshot-title").allTextContents();
    assert.ok(!titles.includes("最早的快照"), "the oldest snapshot is dropped");
    assert.deepEqual(new Set(titles), new Set(["雾城纪事·第一章 快照"]));
    assert.match(await rows(page).first().locator(".snapshot-meta").textContent(), / · 6 字$/);
    await until(() => backEnd.saves.length > 0, "a save");
    await until(() => backEnd.saves.at(-1).state.snapshots.length === 16, "the saved list");
    const saved = backEnd.saves.at(-1).state.snapshots;
    assert.equal(saved.filter((s) => s.documentId === "a-doc").length, 15);
    assert.ok(saved.some((s) => s.id === "s-other"), "a snapshot of another document stays");
    await app.screenshot("snapshots-list");
  } finally {
    await app.close();
  }
});

async function assertRows(page, count) {
  await page.waitForFunction((n) => document.querySelectorAll(".snapshot-row").length === n, count);
}

test("quick compare marks what the chapter added and removed since the snapshot", async () => {
  const { app } = await openChapter("<p>他走了。</p><p>天黑了。</p>", [
    snapshot("s1", "a-doc", "第一稿", "<p>他跑了。</p><p>天黑了。</p>"),
  ]);
  try {
    const { page } = app;
    await rows(page).first().getByRole("button", { name: "对比" }).click();
    const dialog = page.getByRole("dialog", { name: "🔄 快照对比差异: [第一稿] 对比 [当前正文]" });
    await dialog.waitFor();
    assert.deepEqual(await dialog.locator("ins.diff-insert").allTextContents(), ["走"]);
    assert.deepEqual(await dialog.locator("del.diff-delete").allTextContents(), ["跑"]);
    assert.equal(await dialog.locator(".quick-compare-text").textContent(), "他跑走了。天黑了。");
    await app.screenshot("snapshots-quick-compare");
    await page.locator(".dialog-overlay").click({ position: { x: 5, y: 5 } });
    await dialog.waitFor({ state: "detached" });
  } finally {
    await app.close();
  }
});

test("the history browser compares the newest snapshot with the chapter and restores one after a yes", async () => {
  const { app, backEnd } = await openChapter("<p>第一行</p><p>他走了</p><p>第三行</p>", [
    snapshot("s-new", "a-doc", "新稿", "<p>第一行</p><p>他跑了</p><p>第三行</p>", "2026-02-01T08:00:00.000Z", "改了动作"),
    snapshot("s-old", "a-doc", "旧稿", "<p>很早的文字</p>", OLD),
  ]);
  try {
    const { page } = app;
    await page.getByRole("button", { name: "打开快照历史浏览器" }).click();
    const browser = page.getByRole("dialog", { name: "快照历史浏览器" });
    await browser.waitFor();
    const [baseChoice, comparedChoice] = await browser.locator("select").all();
    assert.equal(await baseChoice.inputValue(), "current");
    assert.equal(await comparedChoice.inputValue(), "s-new");
    const sides = browser.locator(".history-split-side");
    assert.equal(await sides.nth(0).locator("h3").textContent(), "🔴 基准版本: 当前正文");
    assert.equal(await sides.nth(1).locator("h3").textContent(), "🟢 对比版本: 新稿");
    const lineTexts = (side) => side.locator(".history-line").allTextContents();
    assert.deepEqual(await lineTexts(sides.nth(0)), ["第一行", "他走了", "第三行"]);
    assert.deepEqual(await lineTexts(sides.nth(1)), ["第一行", "他跑了", "第三行"]);
    assert.deepEqual(await sides.nth(0).locator("del").allTextContents(), ["走"]);
    assert.deepEqual(await sides.nth(1).locator("ins").allTextContents(), ["跑"]);
    assert.match(await browser.locator(".history-meta").textContent(), /对比 \(新稿\): 9 字 \(.+\)改了动作/);
    await app.screenshot("snapshots-history-split");

    await browser.getByRole("button", { name: "单栏混排 (Unified)" }).click();
    assert.deepEqual(await browser.locator(".history-unified .history-line").allTextContents(), ["第一行", "他走跑了", "第三行"]);
    await app.screenshot("snapshots-history-unified");

    // Only a side showing a snapshot offers a restore.
    assert.equal(await browser.getByRole("button", { name: "恢复此版本正文" }).count(), 1);
    await browser.getByRole("button", { name: "恢复此版本正文" }).click();
    await browser.waitFor({ state: "detached" });
    assert.ok(app.alerts.includes("确定要将当前正文彻底恢复为快照版本「新稿」吗？"), app.alerts.join("\n"));
    await waitForManuscriptText(page, "第一行他跑了第三行");
    assert.deepEqual(await page.locator(".snapshot-title").allTextContents(), ["新稿", "旧稿"], "the snapshot stays");
    await until(() => backEnd.saves.some((s) => s.state.documents[0].content.includes("他跑了")), "the restored text saved");
    assert.deepEqual(app.consoleErrors, []);
  } finally {
    await app.close();
  }
});

test("a compared snapshot dropped by the cap shows as 无内容 in the chooser and the panes until another is chosen", async () => {
  const kept = Array.from({ length: 15 }, (_, n) =>
    snapshot(`s${15 - n}`, "a-doc", `第${15 - n}稿`, `<p>第${15 - n}稿的文字</p>`, `2026-01-${String(20 - n).padStart(2, "0")}T08:00:00.000Z`),
  );
  const { app } = await openChapter("<p>现在的文字</p>", kept);
  try {
    const { page } = app;
    const browser = page.getByRole("dialog", { name: "快照历史浏览器" });
    const sides = browser.locator(".history-split-side h3");
    const shown = (choice) => choice.evaluate((el) => el.selectedOptions[0]?.textContent ?? "");
    await page.getByRole("button", { name: "打开快照历史浏览器" }).click();
    const [, comparedChoice] = await browser.locator("select").all();
    await comparedChoice.selectOption("s1");
    assert.equal(await sides.nth(1).textContent(), "🟢 对比版本: 第1稿");
    await browser.getByRole("button", { name: "关闭浏览器" }).click();

    // The sixteenth snapshot drops the oldest, the one being compared.
    await page.getByRole("button", { name: "创建当前快照" }).click();
    await page.waitForFunction(() => ![...document.querySelectorAll(".snapshot-title")].some((el) => el.textContent === "第1稿"));
    await page.getByRole("button", { name: "打开快照历史浏览器" }).click();
    assert.equal(await shown(comparedChoice), "无内容");
    assert.equal(await sides.nth(1).textContent(), "🟢 对比版本: 无内容");
    assert.match(await browser.locator(".history-meta").textContent(), /对比 \(无内容\): 0 字.*这个快照已不在保留的 15 个快照之中，请另选一个版本。/);
    await app.screenshot("snapshots-history-dropped");

    await comparedChoice.selectOption("current");
    assert.equal(await shown(comparedChoice), "当前正文");
    assert.equal(await sides.nth(1).textContent(), "🟢 对比版本: 当前正文");
    assert.deepEqual(await browser.locator(".history-split-side").nth(1).locator(".history-line").allTextContents(), ["现在的文字"]);
    assert.equal(await comparedChoice.locator("option", { hasText: "无内容" }).count(), 0, "the missing choice is gone once another is chosen");
  } finally {
    await app.close();
  }
});
