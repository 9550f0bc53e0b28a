// The story bible and the split screen in the real window: a character with
// aliases (one of them composed), its mentions, a rename followed through
// the impact dialog to the chapter, and a chapter beside the character's
// card. Screenshots go to test-output/desktop/ to be looked at.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { waitFor } from "./webdriver.mjs";
import { bodyText, clickButton, confirmDataRoot, createProject, dataRootDialog, library, startProgram, typeIntoChapter } from "./workspace.mjs";

const OUTPUT = join(process.cwd(), "test-output/desktop");
const TEXT = "林动推开门。林动笑了。";

async function screenshot(driver, name) {
  mkdirSync(OUTPUT, { recursive: true });
  writeFileSync(join(OUTPUT, `${name}.png`), Buffer.from(await driver.cmd("GET", "/screenshot"), "base64"));
}

const element = async (driver, css) => Object.values(await driver.cmd("POST", "/element", { using: "css selector", value: css }))[0];

async function replaceText(driver, css, text) {
  const el = await element(driver, css);
  await driver.cmd("POST", `/element/${el}/clear`, {});
  await driver.cmd("POST", `/element/${el}/value`, { text });
}

// Leaves the focused field by focusing the notes field.
const leaveField = (driver) => driver.run(() => document.querySelector('.bible-editor [data-field="notes"]').focus());

test("a character with aliases, its mentions, a rename to the chapter, and its card beside the chapter", { timeout: 180000 }, async () => {
  const driver = await startProgram();
  try {
    await dataRootDialog(driver);
    await confirmDataRoot(driver);
    const created = await createProject(driver);
    await typeIntoChapter(driver, TEXT);
    await waitFor(async () => (await bodyText(driver)).includes("✓ 已保存至物理文件"), { what: "the save", timeout: 15000 });

    assert.ok(await clickButton(driver, "设定库"));
    await waitFor(() => driver.run(() => document.querySelector(".story-bible") !== null), { what: "the bible" });
    assert.ok(await clickButton(driver, "新角色"));
    await waitFor(() => driver.run(() => document.querySelector(".bible-name")?.value === "新角色"), { what: "the new character" });
    await replaceText(driver, ".bible-name", "林动");
    await leaveField(driver);

    // Aliases: one typed, then one composed by an input method; the field keeps
    // the text as typed until it is left.
    const alias = 'input[placeholder="多个别名/通假字用顿号分隔"]';
    await replaceText(driver, alias, "小林、");
    const composed = await driver.run((css) => {
      const input = document.querySelector(css);
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      input.dispatchEvent(new CompositionEvent("compositionstart", { bubbles: true, data: "" }));
      for (const step of ["a", "a'dong"]) {
        setValue.call(input, "小林、" + step);
        input.dispatchEvent(new CompositionEvent("compositionupdate", { bubbles: true, data: step }));
        input.dispatchEvent(new InputEvent("input", { bubbles: true, isComposing: true, data: step, inputType: "insertCompositionText" }));
      }
      const during = input.value;
      setValue.call(input, "小林、阿动");
      input.dispatchEvent(new InputEvent("input", { bubbles: true, isComposing: true, data: "阿动", inputType: "insertCompositionText" }));
      input.dispatchEvent(new CompositionEvent("compositionend", { bubbles: true, data: "阿动" }));
      return during;
    }, alias);
    assert.equal(composed, "小林、a'dong");
    await waitFor(() => driver.run((css) => document.querySelector(css).value === "小林、阿动", alias), { what: "the composed alias" });
    await leaveField(driver);
    await waitFor(() => driver.run((css) => document.querySelector(css).value === "小林、阿动", alias), { what: "the aliases" });

    // 林动 twice in the chapter; the figures: 1 chapter, 2 mentions, 0 tags.
    const figures = () => driver.run(() => [...document.querySelectorAll(".bible-figure strong")].map((e) => e.textContent));
    await waitFor(async () => JSON.stringify(await figures()) === JSON.stringify(["1", "2", "0"]), { what: "the mention figures" });
    await waitFor(async () => {
      const lib = await library(driver);
      const project = lib?.projects.find((p) => p.id === created.id);
      return JSON.stringify(project?.storyEntities?.[0]?.aliases) === JSON.stringify(["小林", "阿动"]);
    }, { what: "the stored aliases" });
    await screenshot(driver, "bible-character");

    // Rename: the dialog lists the chapter; following it opens the chapter.
    await replaceText(driver, ".bible-name", "林啸");
    await leaveField(driver);
    await waitFor(() => driver.run(() => document.querySelector(".bible-modal") !== null), { what: "the rename dialog" });
    const listed = await driver.run(() => [...document.querySelectorAll(".bible-impact-list button")].map((b) => b.textContent));
    assert.equal(listed.length, 1);
    assert.match(listed[0], /^📖 第一章/);
    await screenshot(driver, "bible-rename-impact");
    await driver.run(() => document.querySelector(".bible-impact-list button").click());
    await waitFor(() => driver.run(() => document.querySelector(".editor-pane .ProseMirror")?.textContent.includes("林动推开门")), {
      what: "the chapter in the writing view",
    });
    assert.equal(await driver.run(() => document.querySelector(".bible-modal")), null);

    // Split screen: the chapter on the left, the character's card on the right.
    await driver.run(() => document.querySelector('[title="分屏对照模式"]').click());
    await waitFor(() => driver.run(() => document.querySelector(".split-pane-right .entity-card h3")?.textContent === "林啸"), {
      what: "the character's card",
    });
    const titles = await driver.run(() => [...document.querySelectorAll(".split-pane-title")].map((e) => e.textContent));
    assert.equal(titles[1], "林啸");
    assert.match(titles[0], /^第一章/);
    assert.ok(await driver.run(() => document.querySelector(".split-pane-left .ProseMirror")?.textContent.includes("林动推开门")));
    await screenshot(driver, "split-chapter-and-card");
  } finally {
    await driver.stop();
  }
});
