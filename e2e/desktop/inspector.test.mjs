// The inspector in the real window with the sample project: the fast
// consistency check with an issue ignored, two snapshots taken, the quick
// compare, the history browser and a restore. Screenshots of the five tabs
// and the compare views go to test-output/desktop/ to be looked at.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { waitFor } from "./webdriver.mjs";
import { bodyText, clickButton, confirmDataRoot, dataRootDialog, startProgram, typeIntoChapter } from "./workspace.mjs";

const OUT = join(process.cwd(), "test-output/desktop");

async function screenshot(driver, name) {
  await driver.runAsync(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const png = await driver.cmd("GET", "/screenshot");
  mkdirSync(OUT, { recursive: true });
  writeFileSync(join(OUT, `${name}.png`), Buffer.from(png, "base64"));
}

const openTab = (driver, title) =>
  driver.run((t) => (document.querySelector(`[role="tab"][title="${t}"]`)?.click(), true), title);
const editorText = (driver) => driver.run(() => document.querySelector(".editor-pane .ProseMirror")?.textContent ?? "");

test("fast check, ignore, two snapshots, compare and restore in the real window", { timeout: 180000 }, async () => {
  const driver = await startProgram();
  try {
    await dataRootDialog(driver);
    await confirmDataRoot(driver);
    // Messages and questions would wait for a person: every one is answered yes.
    await driver.run(() => {
      window.alert = () => {};
      window.confirm = () => true;
      [...document.querySelectorAll("button")].find((b) => b.textContent.includes("导入示例")).click();
    });
    await waitFor(() => driver.run(() => document.querySelector(".project-title")?.textContent.includes("vade")), { what: "the sample project" });
    const tabs = [
      ["章节大纲与场景细化", "inspector-outline"],
      ["AI 灵感库与写作助手", "inspector-ai"],
      ["作品全局规划面板（大纲、世界观与主脉络）", "inspector-global-plan"],
    ];
    for (const [title, name] of tabs) {
      assert.ok(await openTab(driver, title));
      await screenshot(driver, name);
    }

    // The fast check, and one issue ignored. The sample's text spells its
    // names right: two slips of the input method (临照 for 林照, 沈文 for 沈闻) are typed in.
    await typeIntoChapter(driver, "临照推开门，沈文跟在后面。");
    assert.ok(await openTab(driver, "一致性与修订任务校对"));
    assert.ok(await clickButton(driver, "🔍 极速体检"));
    const success = await waitFor(() => driver.run(() => document.querySelector(".consistency-success")?.textContent ?? null), { what: "the check" });
    const found = Number(/发现 (\d+) 个潜在冲突/.exec(success)?.[1]);
    assert.ok(found >= 2, success);
    const cards = () => driver.run(() => document.querySelectorAll(".issue-card").length);
    assert.equal(await cards(), found);
    await driver.run(() => [...document.querySelector(".issue-card").querySelectorAll("button")].find((b) => b.textContent === "忽略").click());
    await waitFor(async () => (await cards()) === found - 1, { what: "the ignored card to hide" });
    assert.ok(await clickButton(driver, "🔍 极速体检"));
    await waitFor(async () => (await cards()) === found - 1, { what: "the second check" });
    const stored = await driver.run(() =>
      Object.keys(localStorage)
        .filter((k) => k.startsWith("scrivetaidwel.consistency.issues."))
        .flatMap((k) => JSON.parse(localStorage.getItem(k))),
    );
    assert.equal(stored.length, found);
    assert.equal(stored.filter((i) => i.status === "ignored").length, 1, "the ignored issue stays ignored");
    await screenshot(driver, "inspector-audit");

    // Two snapshots, a change, the quick compare, the browser and a restore.
    assert.ok(await openTab(driver, "快照版本对比与回滚"));
    const rows = () => driver.run(() => document.querySelectorAll(".snapshot-row").length);
    const before = await rows();
    const original = await editorText(driver);
    assert.ok(await clickButton(driver, "创建当前快照"));
    await typeIntoChapter(driver, "新加的一句。");
    assert.ok(await clickButton(driver, "创建当前快照"));
    await waitFor(async () => (await rows()) === before + 2, { what: "two more snapshots" });
    await screenshot(driver, "inspector-history");
    await driver.run(() => [...document.querySelector(".snapshot-row").querySelectorAll("button")].find((b) => b.textContent.trim() === "对比").click());
    await waitFor(() => driver.run(() => document.querySelector(".quick-compare-text") !== null), { what: "the quick compare" });
    await screenshot(driver, "snapshots-quick-compare");
    assert.ok(await clickButton(driver, "关闭对比视图"));

    assert.ok(await clickButton(driver, "打开快照历史浏览器"));
    await waitFor(() => driver.run(() => document.querySelector(".history-split") !== null), { what: "the history browser" });
    await screenshot(driver, "snapshots-history-browser");
    // Compare the first of the two new snapshots (the text before the change) and put it back.
    await driver.run(() => {
      const select = document.querySelectorAll(".history-choice select")[1];
      const option = [...select.options].filter((o) => o.value !== "current" && o.value !== "")[1];
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, option.value);
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
    // A real click, which takes the focus from the editor as the writer's click does.
    const restore = Object.values(await driver.cmd("POST", "/element", { using: "css selector", value: ".history-side-meta button" }))[0];
    await driver.cmd("POST", `/element/${restore}/click`, {});
    await waitFor(() => driver.run(() => document.querySelector(".history-split") === null), { what: "the browser to close" });
    await screenshot(driver, "snapshots-restored");
    const shown = await editorText(driver);
    assert.equal(shown, original, `restored ${JSON.stringify(shown.slice(0, 80))} vs ${JSON.stringify(original.slice(0, 80))}`);
    assert.equal(await rows(), before + 2, "the snapshots stay");
    assert.ok(!(await bodyText(driver)).includes("新加的一句。"));
  } finally {
    await driver.stop();
  }
});
