// The story bible in a browser (web debug mode): adding entities of each
// type, field sets across type changes, aliases typed with an input method,
// the reference panel, and the rename impact dialog with its jump.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openWorkspace } from "./workspace_fixture.mjs";
import { bibleProject, bibleStorage, entity, storedProject } from "./bible_fixture.mjs";

async function openBible(project = bibleProject()) {
  const app = await openWorkspace({ storage: bibleStorage(project) });
  await app.page.getByRole("button", { name: "设定库" }).click();
  await app.page.locator(".story-bible").waitFor();
  return app;
}

const sectionTitle = (page) => page.locator(".bible-section h3").textContent();
const nameField = (page) => page.getByPlaceholder("设定实体名称");
const field = (page, key) => page.locator(`.bible-editor [data-field="${key}"]`);
const aliasField = (page) => page.getByPlaceholder("多个别名/通假字用顿号分隔");
const figures = (page) => page.locator(".bible-figure strong").allTextContents();

test("each new-entity button adds its type, selected, with its field set", async () => {
  const app = await openBible(bibleProject({ storyEntities: [] }));
  try {
    const { page } = app;
    assert.equal(
      (await page.locator(".bible-list-empty").textContent()).trim(),
      "没有匹配的设定，点击右上方按钮添加您的第一个圣经实体！",
    );
    await page.getByText("从左侧选择一个设定，或点击右上方新建一个。").waitFor();
    // [button, name, type label, section, its first field]
    const cases = [
      ["新角色", "新角色", "角色", "角色详细设定 (Character Profile)", "age"],
      ["新地点", "新地点", "地点", "地点与场景设定 (Location Profile)", "region"],
      ["新组织", "新组织", "组织", "组织设定 (Organization Profile)", "role"],
      ["新术语", "新术语", "术语", "专属术语设定 (Terminology Bible)", "correctSpelling"],
    ];
    for (const [index, [button, name, label, section, first]] of cases.entries()) {
      await page.locator(".bible-actions button", { hasText: button }).click();
      assert.equal(await page.locator(".bible-card").count(), index + 1);
      const active = page.locator(".bible-card.active");
      assert.equal(await active.locator(".bible-card-name").textContent(), name);
      assert.equal(await active.locator(".bible-card-type").textContent(), label);
      assert.equal(await active.locator(".bible-card-description").textContent(), "还没有描述。");
      assert.equal(await nameField(page).inputValue(), name);
      assert.equal((await sectionTitle(page)).trim(), section);
      assert.equal(await field(page, first).count(), 1);
      assert.equal(await field(page, "notes").getAttribute("placeholder"), "伏笔、备忘、随手记等...");
    }
    await page.clock.runFor(600);
    const stored = (await storedProject(app)).storyEntities;
    assert.deepEqual(stored.map((e) => [e.type, e.name, e.aliases, e.description, e.fields]), [
      ["character", "新角色", [], "", {}],
      ["location", "新地点", [], "", {}],
      ["organization", "新组织", [], "", {}],
      ["term", "新术语", [], "", {}],
    ]);
    assert.ok(stored.every((e) => !("createdAt" in e) || typeof e.createdAt === "string"));
    await app.screenshot("bible-new-entities");
    // The interview opens on the list as shown; a term is selected, so the
    // first character is the one asked.
    await page.locator(".bible-interview").click();
    const interview = page.getByRole("dialog", { name: "角色 AI 拟真采访" });
    const chosen = await interview.locator("select").evaluate((s) => s.selectedOptions[0].textContent);
    assert.equal(chosen.trim(), "👤 新角色");
    await interview.getByTitle("关闭采访").click();
    await interview.waitFor({ state: "detached" });
  } finally {
    await app.close();
  }
});

test("changing the type keeps every field; a role shows in the other type's role field", async () => {
  const app = await openBible(bibleProject({ storyEntities: [entity("t", "term", "灵枢")] }));
  try {
    const { page } = app;
    await field(page, "correctSpelling").fill("灵枢");
    await field(page, "forbiddenSpellings").fill("灵框");
    const type = page.locator(".bible-editor select");
    await type.selectOption("character");
    assert.equal((await sectionTitle(page)).trim(), "角色详细设定 (Character Profile)");
    await field(page, "role").fill("导师");
    await type.selectOption("organization");
    assert.equal(await field(page, "role").inputValue(), "导师");
    await type.selectOption("term");
    assert.equal(await field(page, "correctSpelling").inputValue(), "灵枢");
    assert.equal(await field(page, "forbiddenSpellings").inputValue(), "灵框");
    await page.clock.runFor(600);
    const [stored] = (await storedProject(app)).storyEntities;
    assert.deepEqual(stored.fields, { correctSpelling: "灵枢", forbiddenSpellings: "灵框", role: "导师" });
    assert.equal(stored.type, "term");
  } finally {
    await app.close();
  }
});

test("aliases: typed and composed text stays as typed until the field is left", async () => {
  const app = await openBible(bibleProject({ storyEntities: [entity("e", "character", "林")] }));
  try {
    const { page } = app;
    const cdp = await page.context().newCDPSession(page);
    const alias = aliasField(page);
    await alias.click();
    await page.keyboard.type("林动,");
    // A trailing separator is not taken away while typing.
    assert.equal(await alias.inputValue(), "林动,");
    await cdp.send("Input.imeSetComposition", { text: "xiao", selectionStart: 4, selectionEnd: 4 });
    await cdp.send("Input.imeSetComposition", { text: "xiao'lin", selectionStart: 8, selectionEnd: 8 });
    assert.equal(await alias.inputValue(), "林动,xiao'lin");
    await cdp.send("Input.insertText", { text: "小林" });
    await page.keyboard.type(" ，、");
    assert.equal(await alias.inputValue(), "林动,小林 ，、");
    await field(page, "notes").click();
    assert.equal(await alias.inputValue(), "林动、小林");
    await page.clock.runFor(600);
    assert.deepEqual((await storedProject(app)).storyEntities[0].aliases, ["林动", "小林"]);

    // Only separators: no aliases.
    await alias.fill("、，,");
    await field(page, "notes").click();
    assert.equal(await alias.inputValue(), "");
    await page.clock.runFor(600);
    assert.deepEqual((await storedProject(app)).storyEntities[0].aliases, []);
  } finally {
    await app.close();
  }
});

test("stored aliases and fields of the wrong kind show as empty and never split a string", async () => {
  const odd = [
    entity("a", "character", "甲", { aliases: "林动", fields: null }),
    entity("b", "location", "乙", { aliases: null, fields: "x" }),
    entity("c", "term", "丙", { aliases: 5, fields: { correctSpelling: 3, notes: "备注" } }),
  ];
  const app = await openBible(bibleProject({ storyEntities: odd }));
  try {
    const { page } = app;
    for (const name of ["甲", "乙", "丙"]) {
      await page.locator(".bible-card", { hasText: name }).click();
      assert.equal(await aliasField(page).inputValue(), "");
    }
    assert.equal(await field(page, "correctSpelling").inputValue(), "");
    assert.equal(await field(page, "notes").inputValue(), "备注");
    await page.getByRole("button", { name: "稿件" }).click();
    await page.locator(".editor-pane .ProseMirror").waitFor();
    assert.deepEqual(app.consoleErrors, []);
  } finally {
    await app.close();
  }
});

test("reference panel: mentions by name and alias, tags, per chapter; jump to the chapter", async () => {
  const app = await openBible();
  try {
    const { page } = app;
    // 林动 counts for 林 and for 林动; 林家 once more for 林; the deleted chapter is left out.
    assert.deepEqual(await figures(page), ["2", "3", "3"]);
    const rows = page.locator(".bible-occurrence");
    assert.deepEqual(await rows.locator(".bible-occurrence-title").allTextContents(), ["📖 第一章 雨夜", "📖 第二章 旧宅"]);
    assert.deepEqual(await rows.nth(0).locator("span").allTextContents(), ["📖 第一章 雨夜", "初稿", "✍️ 3 次提及"]);
    assert.deepEqual(await rows.nth(1).locator("span").allTextContents(), ["📖 第二章 旧宅", "已完成", "🔗 3 处标注"]);
    await app.screenshot("bible-references");

    // Typing in the description changes no figure; a new alias does.
    await page.getByPlaceholder("这个设定在故事中承担什么作用？核心简介...").fill("主角，林家的人");
    assert.deepEqual(await figures(page), ["2", "3", "3"]);
    await aliasField(page).fill("林动、旧宅");
    await nameField(page).click();
    assert.deepEqual(await figures(page), ["2", "4", "3"]);

    // The other character: one tag in chapter 2, whose tagged text 沈闻 is also a mention.
    await page.locator(".bible-card", { hasText: "沈闻" }).click();
    assert.deepEqual(await figures(page), ["1", "1", "1"]);

    await page.locator(".bible-card", { hasText: "林" }).first().click();
    await rows.nth(1).getByRole("button", { name: "跳转写作 ➔" }).click();
    await page.locator(".editor-pane .ProseMirror").waitFor();
    assert.equal(await page.locator(".binder-row.active, .binder-row.selected").first().textContent().then((t) => t.includes("第二章 旧宅")), true);
  } finally {
    await app.close();
  }
});

test("an entity never mentioned shows the @ hint", async () => {
  const app = await openBible(bibleProject({ storyEntities: [entity("z", "location", "北境")] }));
  try {
    const text = await app.page.locator(".bible-references-empty").textContent();
    assert.equal(text, "🔍 全文手稿中尚未检测到对本设定的提及。您可以在手稿写作时键入 @北境 自动建立标注引用！");
    assert.deepEqual(await figures(app.page), ["0", "0", "0"]);
  } finally {
    await app.close();
  }
});

test("rename impact: one dialog per editing pass, listing chapters with the old name; jump and close", async () => {
  const app = await openBible(bibleProject({ storyEntities: [entity("e", "character", "林动")] }));
  try {
    const { page } = app;
    const name = nameField(page);
    const dialog = page.getByRole("dialog");

    // 林动 -> 甲 -> 林动 within one pass: nothing.
    await name.fill("甲");
    await name.fill("林动");
    await field(page, "notes").click();
    assert.equal(await dialog.count(), 0);

    await name.fill("林啸");
    await field(page, "notes").click();
    await dialog.waitFor();
    assert.equal(
      (await dialog.locator("p").first().textContent()).replace(/\s+/g, " "),
      "您将设定名称从 「林动」 修改为 「林啸」。",
    );
    const chapters = dialog.locator(".bible-impact-list button");
    assert.deepEqual(await chapters.allTextContents(), ["📖 第一章 雨夜点击跳转写作 ➔", "📖 未命名章节点击跳转写作 ➔"]);
    await app.screenshot("bible-rename-impact");

    // The chapter that no longer exists closes the dialog and stays in the bible.
    await chapters.nth(1).click();
    assert.equal(await dialog.count(), 0);
    assert.equal(await page.locator(".story-bible").count(), 1);

    // The remembered name is now 林啸: renaming again from it finds nothing.
    await name.fill("林动");
    await field(page, "notes").click();
    assert.equal(await dialog.count(), 0);

    // Back to 林啸 from 林动: opens again; the close button, the outside and the done button close it.
    for (const close of ["✕", "outside", "我知道了，稍后去修改"]) {
      const next = (await name.inputValue()) === "林动" ? "林啸" : "林动";
      await name.fill(next);
      await field(page, "notes").click();
      if (next === "林啸") {
        await dialog.waitFor();
        if (close === "outside") await page.mouse.click(5, 5);
        else await dialog.getByRole("button", { name: close === "✕" ? "关闭" : close }).click();
        assert.equal(await dialog.count(), 0, close);
      }
    }

    await name.fill("林动");
    await field(page, "notes").click();
    await name.fill("阿动");
    await field(page, "notes").click();
    await chapters.first().click();
    await page.locator(".editor-pane .ProseMirror").waitFor();
    assert.match(await page.locator(".editor-pane .ProseMirror").textContent(), /林动推开门/);
    await page.clock.runFor(600);
    assert.match((await storedProject(app)).documents[0].content, /林动推开门/);
  } finally {
    await app.close();
  }
});

test("the filter searches five fields; a new entity hidden by the filter is still edited", async () => {
  const people = [
    entity("a", "character", "甲", { fields: { goal: "钥匙" } }),
    entity("b", "character", "乙", { fields: { secret: "钥匙在井里" } }),
  ];
  const app = await openBible(bibleProject({ storyEntities: people }));
  try {
    const { page } = app;
    await page.getByPlaceholder("搜索章节、设定、正文").fill("钥匙");
    await page.clock.runFor(200);
    assert.deepEqual(await page.locator(".bible-card-name").allTextContents(), ["乙"]);
    // The search results overlay the page while the text is set.
    await page.locator(".bible-actions button", { hasText: "新地点" }).dispatchEvent("click");
    assert.deepEqual(await page.locator(".bible-card-name").allTextContents(), ["乙"]);
    assert.equal(await nameField(page).inputValue(), "新地点");
  } finally {
    await app.close();
  }
});
