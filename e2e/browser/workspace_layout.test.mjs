// The workspace's layout in a browser (web debug mode): the grid at its
// breakpoints, zen mode and its themes, split screen, the search with its
// 150 ms delay, and the find bar's marks going away. Screenshots go to test-output/browser/ to be looked at.
import { test } from "node:test";
import assert from "node:assert/strict";
import { assertEventually } from "./harness.mjs";
import { fakeBackEnd, folderProject, manuscript, openWorkspace, seededStorage, typeInManuscript } from "./workspace_fixture.mjs";

const columns = (page) =>
  page.evaluate(() => getComputedStyle(document.querySelector(".workspace-grid")).gridTemplateColumns.split(" ").map(parseFloat));
const visible = (page, selector) => page.locator(selector).first().isVisible();

test("the grid at 1280, 1180 and 760 px", async () => {
  const app = await openWorkspace({});
  try {
    const { page } = app;
    const wide = await columns(page);
    assert.equal(wide.length, 3);
    assert.equal(wide[0], 292);
    assert.ok(wide[1] >= 460);
    assert.equal(wide[2], 330);
    await app.screenshot("workspace-1280x820");

    await page.getByTitle("切换检查器").click();
    const collapsed = await columns(page);
    assert.equal(collapsed[0], 292);
    assert.ok(collapsed[1] >= 640);
    assert.equal(collapsed[2], 0);
    await page.getByTitle("切换检查器").click();

    await page.setViewportSize({ width: 1180, height: 820 });
    const medium = await columns(page);
    assert.deepEqual([medium.length, medium[0]], [2, 260]);
    assert.equal(await visible(page, ".inspector-slot"), false);
    assert.equal(await visible(page, ".binder-sidebar"), true);
    await app.screenshot("workspace-1180x820");

    await page.setViewportSize({ width: 760, height: 820 });
    assert.equal((await columns(page)).length, 1);
    assert.equal(await visible(page, ".binder-sidebar"), false);
    assert.equal(await manuscript(page).evaluate((e) => getComputedStyle(e).fontSize), "17px");
    await app.screenshot("workspace-760x820");

    // Above the breakpoints the page keeps its minimum width of 1060 px.
    await page.setViewportSize({ width: 1200, height: 820 });
    assert.equal(await page.locator(".app-shell").evaluate((e) => getComputedStyle(e).minWidth), "1060px");
  } finally {
    await app.close();
  }
});

test("zen mode on narrow windows: the editor takes the full width", async () => {
  const app = await openWorkspace({});
  try {
    const { page } = app;
    await page.getByTitle("禅修专注模式 (Esc)").click();
    for (const width of [760, 480]) {
      await page.setViewportSize({ width, height: 820 });
      const pane = await page.locator(".editor-pane").boundingBox();
      const editor = await manuscript(page).boundingBox();
      assert.equal(Math.round(pane.x), 0, `pane at the left edge at ${width} px`);
      assert.equal(Math.round(pane.width), width, `pane as wide as the window at ${width} px`);
      // The pane's own side padding is all that narrows the writing area.
      const padding = await page.locator(".editor-pane").evaluate((e) => parseFloat(getComputedStyle(e).paddingLeft) + parseFloat(getComputedStyle(e).paddingRight));
      assert.equal(Math.round(editor.width), width - padding, `editor width at ${width} px`);
      assert.ok(editor.y < 820, `editor above the fold at ${width} px`);
      await app.screenshot(`workspace-zen-${width}x820`);
    }
  } finally {
    await app.close();
  }
});

test("zen mode: classes, dock, themes stored; Escape closes the find bar first, then leaves zen", async () => {
  const app = await openWorkspace({});
  try {
    const { page } = app;
    await page.getByTitle("禅修专注模式 (Esc)").click();
    const shell = page.locator(".app-shell");
    assert.match(await shell.getAttribute("class"), /zen-active zen-theme-papyrus/);
    assert.equal(await app.storageItem("novel_zen_mode"), "true");
    await page.getByTitle("深邃夜空 (Midnight Dark)").click();
    assert.match(await shell.getAttribute("class"), /zen-theme-midnight/);
    assert.equal(await app.storageItem("novel_zen_theme"), "midnight");
    assert.equal(await visible(page, ".binder-sidebar"), false);
    await app.screenshot("workspace-zen-midnight");
    // Escape closes the find bar first, and only then leaves zen mode.
    await page.keyboard.press("Control+f");
    const findField = page.getByPlaceholder("查找正文内容...");
    await findField.waitFor();
    await page.keyboard.press("Escape");
    await findField.waitFor({ state: "detached" });
    assert.match(await shell.getAttribute("class"), /zen-active/);
    await page.keyboard.press("Escape");
    assert.doesNotMatch(await shell.getAttribute("class"), /zen-active/);
    assert.equal(await app.storageItem("novel_zen_mode"), "false");
    // The theme survives a reload; zen mode starts off as stored.
    await page.reload();
    await page.getByTitle("禅修专注模式 (Esc)").click();
    assert.match(await shell.getAttribute("class"), /zen-theme-midnight/);
  } finally {
    await app.close();
  }
});

test("split screen: a stored ratio of 5 starts at 15; the active pane follows the selection", async () => {
  const app = await openWorkspace({ storage: { "scrivetaidwel.splitRatio": "5", "scrivetaidwel.isSplitScreen": "true" } });
  try {
    const { page } = app;
    const ratio = () => page.locator(".split-pane-left").evaluate((e) => e.style.flexBasis);
    assert.equal(await ratio(), "15%");
    await page.getByTitle("分屏对照模式").click();
    assert.equal(await app.storageItem("scrivetaidwel.isSplitScreen"), "false");
    await page.getByTitle("分屏对照模式").click();
    assert.equal(await app.storageItem("scrivetaidwel.isSplitScreen"), "true");
    assert.equal(await app.storageItem("scrivetaidwel.splitRatio"), "15");
    // The left pane follows the selection; the right one shows the first character.
    await page.locator(".binder-row", { hasText: "第二章 灯下的人" }).click();
    assert.equal(await page.locator(".split-pane-left .split-pane-title").textContent(), "第二章 灯下的人");
    assert.equal(await page.locator(".split-pane-right .entity-card h3").textContent(), "林照");
    await app.screenshot("workspace-split");
  } finally {
    await app.close();
  }
});

test("search: 150 ms after typing, literal pattern characters, blank text shows nothing", async () => {
  const app = await openWorkspace({});
  try {
    const { page } = app;
    await typeInManuscript(page, "见附录(一)");
    const box = page.getByPlaceholder("搜索章节、设定、正文");
    await box.fill("旧宅");
    await page.clock.runFor(140);
    assert.equal(await page.locator(".search-results").count(), 0);
    await page.clock.runFor(20);
    await page.locator(".search-results").waitFor();
    const head = await page.locator(".search-results-head").textContent();
    assert.match(head, /^找到 \d+ 个全文匹配项 \(SQLite FTS5\)：$/);
    const previews = await page.locator(".search-hit-preview").allTextContents();
    assert.ok(previews.length >= 2 && previews.every((p) => p.includes("旧宅")));
    const marks = await page.locator(".search-hit-preview mark").allTextContents();
    assert.ok(marks.length >= previews.length && marks.every((m) => m === "旧宅"));
    // A matching chapter's parent unit stays in the filtered binder.
    assert.ok((await page.locator(".binder-row").count()) < 5);

    await box.fill("录(");
    await page.clock.runFor(200);
    await page.locator(".search-results").waitFor();
    const found = await page.locator(".search-hit-preview").allTextContents();
    assert.equal(found.length, 1);
    assert.match(found[0], /附录\(一\)/);
    assert.deepEqual(await page.locator(".search-hit-preview mark").allTextContents(), ["录("]);
    assert.equal(app.consoleErrors.length, 0);

    await box.fill("   ");
    await page.clock.runFor(200);
    assert.equal(await page.locator(".search-results").count(), 0);
    assert.equal(await page.locator(".binder-row").count(), 5, "blank text filters nothing");

    await box.fill("林照");
    await page.clock.runFor(160);
    await page.locator(".search-results button", { hasText: "第一章 雨夜来信" }).click();
    assert.equal(await box.inputValue(), "");
    assert.match(await page.locator(".binder-row.active").textContent(), /第一章 雨夜来信/);
  } finally {
    await app.close();
  }
});

test("find marks go away: the bar closed by ✕ or Esc, a project switch, split screen and zen mode; a chapter switch keeps them", async () => {
  const two = (key, title) => {
    const p = folderProject(key, title, "<p>灯下的灯，灯影。</p>");
    const second = { ...p.binder[0], id: `${key}-second`, title: `${title}·第二章`, sortOrder: 2 };
    p.binder.push(second);
    p.documents.push({ ...p.documents[0], id: `${key}-doc2`, binderItemId: second.id, content: "<p>灯火通明。</p>" });
    return p;
  };
  const a = two("a", "甲书");
  const b = two("b", "乙书");
  const app = await openWorkspace({ bridge: fakeBackEnd([a, b]).bridge, storage: seededStorage([a, b]) });
  try {
    const { page } = app;
    const marks = () => page.locator(".editor-pane .search-match").count();
    const pulses = () => page.locator(".editor-pane .search-match-current").count();
    const openFind = async () => {
      await page.keyboard.press("Control+f");
      await page.getByPlaceholder("查找正文内容...").fill("灯");
      await assertEventually(marks, 3, "marks while the bar is open");
      assert.equal(await pulses(), 1);
    };
    const noMarks = async (what) => {
      await assertEventually(marks, 0, `marks after ${what}`);
      assert.equal(await pulses(), 0, `current match after ${what}`);
    };
    await manuscript(page).waitFor();

    await openFind();
    await page.getByTitle("关闭检索栏 (Esc)").click();
    await noMarks("✕");
    await openFind();
    await page.keyboard.press("Escape");
    await noMarks("Esc");
    // The term stays for the next opening.
    await page.keyboard.press("Control+f");
    assert.equal(await page.getByPlaceholder("查找正文内容...").inputValue(), "灯");
    await assertEventually(marks, 3, "marks when the bar opens again");

    // A chapter switch keeps the bar open: it marks the new chapter's match.
    await page.locator(".binder-row", { hasText: "甲书·第二章" }).click();
    await assertEventually(marks, 1, "marks after a chapter switch");
    assert.equal(await page.getByPlaceholder("查找正文内容...").inputValue(), "灯", "the bar stays open over the switch");
    await page.locator(".binder-row", { hasText: "甲书·第一章" }).click();
    await assertEventually(marks, 3, "marks back in the first chapter");
    await page.keyboard.press("Escape");
    await noMarks("Esc after the switches");

    await openFind();
    await page.locator("#project-chooser").selectOption("project-b");
    await page.locator(".project-title", { hasText: "乙书" }).waitFor();
    await noMarks("a project switch");

    await openFind();
    await page.getByTitle("分屏对照模式").click();
    await page.locator(".split-pane-left .ProseMirror").waitFor();
    await noMarks("entering split screen");
    await page.getByTitle("分屏对照模式").click();

    await openFind();
    await page.getByTitle("禅修专注模式 (Esc)").click();
    await noMarks("entering zen mode");
  } finally {
    await app.close();
  }
});
