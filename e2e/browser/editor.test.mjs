// The rich-text editor, the manuscript pane and the find bar in Chromium:
// formats written through the editor survive a reload, undo stays in its
// chapter, mentions link, and find and replace count and replace as a writer
// sees them.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { document, entity, item, openEditorPage, project } from "./editorPage.mjs";
import { assertEventually } from "./harness.mjs";

async function withPage(state, body) {
  const app = await openEditorPage(state);
  try {
    await body(app);
  } finally {
    await app.close();
  }
}

const mod = "Control";

// The editor's HTML without empty paragraphs, which are not stored.
const editorHtml = (app) =>
  app.editor.evaluate((el) => el.innerHTML.replaceAll('<p><br class="ProseMirror-trailingBreak"></p>', ""));

async function selectBackwards(page, count) {
  for (let i = 0; i < count; i++) await page.keyboard.press("Shift+ArrowLeft");
}

describe("formats written in the editor", () => {
  it("survive a save and a reload exactly", () =>
    withPage(project({ items: [item("c1", "第一章")], documents: [document("c1", "")] }), async (app) => {
      const { page, editor } = app;
      await editor.click();
      await page.keyboard.type("雨夜");
      await page.getByTitle("一级标题").click();
      await page.keyboard.press("End");
      await page.keyboard.press("Enter");

      // Bold over the line, italic on one word inside it.
      await page.keyboard.type("他猛地转身离开");
      await page.keyboard.press("Shift+Home");
      await page.keyboard.press(`${mod}+b`);
      await page.keyboard.press("End");
      await page.keyboard.press("ArrowLeft");
      await page.keyboard.press("ArrowLeft");
      await selectBackwards(page, 2);
      await page.keyboard.press(`${mod}+i`);
      await page.keyboard.press("End");
      await page.keyboard.press("Enter");
      await page.keyboard.press(`${mod}+b`); // bold off for the new line

      // A comment whose text holds a quote, >, * and a line break.
      await page.keyboard.type("批注词");
      await page.keyboard.press("Shift+Home");
      await page.getByTitle("添加批注").click();
      await page.getByPlaceholder("输入批注内容...").fill('说"引" > *星*');
      await page.getByRole("button", { name: "确定" }).click();
      await page.keyboard.press("End");
      await page.keyboard.press("ArrowLeft");
      await page.locator(".mark-popover").getByRole("button", { name: "修改" }).click();
      const area = page.locator(".popover-textarea");
      await area.press("End");
      await area.press("Shift+Enter");
      await area.pressSequentially("第二行");
      await area.press("Enter");
      assert.equal(await page.locator(".popover-comment-text").innerText(), '说"引" > *星*\n第二行');

      // A coloured highlight.
      await editor.click();
      await page.keyboard.press(`${mod}+End`);
      await page.keyboard.press("Enter");
      await page.keyboard.type("彩色高亮");
      await page.keyboard.press("Shift+Home");
      await page.locator(".selection-bubble").getByTitle("蔚蓝高亮").click();
      await page.keyboard.press("End");
      await page.keyboard.press("Enter");
      await page.keyboard.press(`${mod}+Shift+h`); // the highlight does not carry on

      // A quote, and the writer's own markup characters.
      await page.keyboard.type("引用之言");
      await page.getByTitle("引用段落").click();
      await page.keyboard.press("End");
      await page.keyboard.press("Enter");
      await page.keyboard.press("Enter");
      await page.keyboard.type("a<b &nbsp; 2*3*4 x==y # z");

      const stored =
        "# 雨夜\n\n" +
          "**他猛地*转身*离开**\n\n" +
          '<comment value="说&quot;引&quot; &gt; *星*&#10;第二行">批注词</comment>\n\n' +
          '<mark data-color="#bfdbfe" style="background-color: #bfdbfe; color: inherit;">彩色高亮</mark>\n\n' +
          "> 引用之言\n\n" +
          "a&lt;b &amp;nbsp; 2&#42;3&#42;4 x&#61;&#61;y # z";
      await assertEventually(() => app.stored("c1"), stored);
      const before = await editorHtml(app);
      await app.screenshot("editor-formats");
      await app.flush();

      await page.reload();
      await editor.waitFor();
      await assertEventually(() => editorHtml(app), before);
      await page.waitForTimeout(200); // time for a write-back, which must not come
      assert.equal(await app.stored("c1"), stored);
      assert.equal(await app.edits(), 0, "opening a chapter writes nothing back");
      assert.equal(await editor.locator(".editor-comment").getAttribute("data-comment"), '说"引" > *星*\n第二行');
      assert.deepEqual(app.errors, []);
    }));

  it("keep white space typed at the edges of a paragraph, shown as typed", () =>
    withPage(project({ items: [item("c1", "第一章")], documents: [document("c1", "第一段。")] }), async (app) => {
      const { page, editor } = app;
      await editor.click();
      await page.keyboard.press(`${mod}+End`);
      await page.keyboard.press("Enter");
      await page.keyboard.type("\u3000\u3000正文");
      await page.keyboard.press("Enter");
      await page.keyboard.type("  两个空格 ");
      const stored = "第一段。\n\n\u3000\u3000正文\n\n&#32;&#32;两个空格&#32;";
      await assertEventually(() => app.stored("c1"), stored);
      await app.flush();

      await page.reload();
      await editor.waitFor();
      const paragraphs = () => editor.locator("p").evaluateAll((ps) => ps.map((p) => p.textContent));
      await assertEventually(paragraphs, ["第一段。", "\u3000\u3000正文", "  两个空格 "]);
      await page.waitForTimeout(200); // time for a write-back, which must not come
      assert.equal(await app.stored("c1"), stored);
      assert.equal(await app.edits(), 0, "opening a chapter writes nothing back");
      // The indent is visible: the first ideograph sits two characters in.
      const indent = await editor.evaluate((el) => {
        const left = (p, offset) => {
          const range = document.createRange();
          range.setStart(p.firstChild, offset);
          range.setEnd(p.firstChild, offset + 1);
          return range.getBoundingClientRect().left;
        };
        const [first, second] = el.querySelectorAll("p");
        return (left(second, 2) - left(first, 0)) / parseFloat(getComputedStyle(second).fontSize);
      });
      assert.ok(Math.abs(indent - 2) < 0.1, `indent of ${indent} em`);
      await app.screenshot("editor-indent");
      assert.deepEqual(app.errors, []);
    }));

  it("parses stored markup inertly", () =>
    withPage(
      project({
        items: [item("c1", "第一章")],
        documents: [document("c1", 'x<img src="nowhere.png" onerror="window.__pwned = 1"><script>window.__pwned = 2</script>y')],
      }),
      async (app) => {
        await app.page.waitForTimeout(300);
        assert.equal(await app.page.evaluate(() => window.__pwned), undefined);
        assert.equal(await app.page.locator("img").count(), 0);
        assert.match(await app.editor.innerText(), /^xy/);
      },
    ));
});

describe("chapters in one editor", () => {
  it("switching chapters then undo leaves the second chapter unchanged", () =>
    withPage(
      project({
        items: [item("c1", "第一章"), item("c2", "第二章")],
        documents: [document("c1", "甲"), document("c2", "乙章原文")],
      }),
      async (app) => {
        const { page, editor } = app;
        await editor.click();
        await page.keyboard.press(`${mod}+End`);
        await page.keyboard.type("添加的字");
        await assertEventually(() => app.stored("c1"), "甲添加的字");
        await page.locator('[data-item="c2"]').click();
        await editor.click();
        await page.keyboard.press(`${mod}+z`);
        await page.keyboard.press(`${mod}+z`);
        await assertEventually(() => editor.innerText(), "乙章原文");
        assert.equal(await app.stored("c2"), "乙章原文");
        assert.equal(await app.stored("c1"), "甲添加的字");
        assert.equal(await page.getByTitle("撤销 (Ctrl+Z)").isDisabled(), true);
      },
    ));
});

describe("mentions", () => {
  const state = () =>
    project({
      items: [item("c1", "第一章")],
      documents: [document("c1", "")],
      entities: [entity("entity-linzhao", "林照", ["林先生"]), entity("entity-house", "临水旧宅", ["旧宅"], "location")],
    });

  it("@ and part of an alias, then Enter, links the name followed by an unlinked space", () =>
    withPage(state(), async (app) => {
      const { page, editor } = app;
      await editor.click();
      await page.keyboard.type("见到@先生");
      const menu = page.locator(".mention-menu");
      await menu.waitFor();
      assert.deepEqual(await menu.locator(".mention-name").allInnerTexts(), ["林照"]);
      await page.keyboard.press("Enter");
      await page.keyboard.type("走来");
      await assertEventually(() => app.stored("c1"), '见到<entity id="entity-linzhao" type="character">林照</entity> 走来');
      assert.equal(await menu.count(), 0);
    }));

  it("[[ opens the menu; a space closes it; with no match Enter inserts nothing", () =>
    withPage(state(), async (app) => {
      const { page, editor } = app;
      await editor.click();
      await page.keyboard.type("[[旧");
      const menu = page.locator(".mention-menu");
      await menu.waitFor();
      await page.keyboard.type(" ");
      await assertEventually(() => menu.count(), 0);
      await page.keyboard.type("@无此人");
      await menu.getByText("🔍 未找到匹配设定").waitFor();
      await page.keyboard.press("Enter");
      await assertEventually(() => app.stored("c1"), "[[旧 @无此人");
    }));

  it("Enter that confirms an input method's composition links nothing", () =>
    withPage(state(), async (app) => {
      const { page, editor } = app;
      await editor.click();
      await page.keyboard.type("@林");
      await page.locator(".mention-menu").waitFor();
      const cdp = await page.context().newCDPSession(page);
      await cdp.send("Input.imeSetComposition", { text: "xian", selectionStart: 4, selectionEnd: 4 });
      await cdp.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Enter", code: "Enter", windowsVirtualKeyCode: 229 });
      await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: "Enter", code: "Enter", windowsVirtualKeyCode: 229 });
      await cdp.send("Input.insertText", { text: "先" });
      await page.waitForFunction(() => window.__harness.storedText("c1").includes("先"));
      const stored = await app.stored("c1");
      assert.doesNotMatch(stored, /<entity/);
      assert.match(stored, /^@林/);
    }));
});

describe("plain mode", () => {
  it("shows and edits the stored text itself, and is remembered", () =>
    withPage(
      project({ items: [item("c1", "第一章")], documents: [document("c1", '**粗**<comment value="注">字</comment>')] }),
      async (app) => {
        const { page } = app;
        await page.getByRole("button", { name: "🔤 纯文本" }).click();
        const area = page.locator("textarea.manuscript-editor");
        assert.equal(await area.inputValue(), '**粗**<comment value="注">字</comment>');
        await area.press("End");
        await area.pressSequentially("==亮==");
        assert.equal(await app.stored("c1"), '**粗**<comment value="注">字</comment>==亮==');
        assert.equal(await page.evaluate(() => localStorage.getItem("novel_editor_mode")), "plain");
        await app.flush();
        await page.reload();
        await page.locator("textarea.manuscript-editor").waitFor();
        await page.getByRole("button", { name: "✍️ 富文本" }).click();
        assert.equal(await app.editor.locator("mark").innerText(), "亮");
      },
    ));
});

describe("plain mode with the writer's characters", () => {
  it("shows references as characters and writes an edit back beside them in the stored form", () =>
    withPage(
      project({ items: [item("c1", "第一章")], documents: [document("c1", "&#12288;&#12288;AT&amp;T，a&#42;b&#42;")] }),
      async (app) => {
        const { page } = app;
        await page.getByRole("button", { name: "🔤 纯文本" }).click();
        const area = page.locator("textarea.manuscript-editor");
        assert.equal(await area.inputValue(), "　　AT&T，a*b*");
        await area.press("End");
        await area.pressSequentially("c&amp;");
        assert.equal(await app.stored("c1"), "&#12288;&#12288;AT&amp;T，a&#42;b&#42;c&amp;amp;");
        assert.equal(await area.inputValue(), "　　AT&T，a*b*c&amp;");
        await app.screenshot("plain-mode-writer-characters");
        await page.getByRole("button", { name: "✍️ 富文本" }).click();
        assert.equal(await app.editor.innerText(), "　　AT&T，a*b*c&amp;");
      },
    ));
});

describe("whole-book replace-all without an editor", () => {
  it("in plain mode also replaces in the open chapter", () =>
    withPage(
      project({ items: [item("c1", "一"), item("c2", "二")], documents: [document("c1", "灯与**灯**"), document("c2", "灯")] }),
      async (app) => {
        const { page } = app;
        await page.getByRole("button", { name: "🔤 纯文本" }).click();
        await page.getByTestId("toggle-find").click();
        await page.getByPlaceholder("查找正文内容...").fill("灯");
        await page.getByTitle("整本书全局检索范围 (Global Search)").click();
        await page.getByPlaceholder("替换为...").fill("烛");
        await page.getByRole("button", { name: "全部替换" }).click();
        await assertEventually(() => app.stored("c1"), "烛与**烛**");
        await assertEventually(() => app.stored("c2"), "烛");
        assert.equal(await page.locator("textarea.manuscript-editor").inputValue(), "烛与**烛**");
      },
    ));
});

describe("back to top", () => {
  it("shows after scrolling 300 px and brings the page back to the top", () =>
    withPage(
      project({ items: [item("c1", "长章")], documents: [document("c1", Array.from({ length: 120 }, (_, i) => "第" + i + "段。").join("\n\n"))] }),
      async (app) => {
        const { page } = app;
        const button = page.getByTitle("返回顶部");
        await app.editor.waitFor();
        assert.equal(await button.evaluate((b) => b.classList.contains("is-visible")), false);
        await page.evaluate(() => window.scrollTo(0, 1200));
        await page.waitForFunction(() => document.querySelector(".back-to-top")?.classList.contains("is-visible"));
        await button.click();
        await page.waitForFunction(() => window.scrollY === 0);
        await page.waitForFunction(() => !document.querySelector(".back-to-top")?.classList.contains("is-visible"));
      },
    ));

  // Each scroller made a short box of its own, then scrolled past 300 px.
  // The plain mode's text area replaces the rich editor's element: it is
  // heard without a reload or a wait for any timer.
  const scrollers = [
    { name: "the pane's scroll area", selector: ".manuscript-scroll", mode: "✍️ 富文本" },
    { name: "the rich editor's element", selector: ".ProseMirror", mode: "✍️ 富文本" },
    { name: "the plain text area that replaced it", selector: "textarea.manuscript-editor", mode: "🔤 纯文本" },
  ];
  it("shows for a scroll of the pane's area or of the editing element, also one that replaced another", () =>
    withPage(
      project({ items: [item("c1", "长章")], documents: [document("c1", Array.from({ length: 120 }, (_, i) => "第" + i + "段。").join("\n\n"))] }),
      async (app) => {
        const { page } = app;
        await app.editor.waitFor();
        const visible = () => page.evaluate(() => document.querySelector(".back-to-top").classList.contains("is-visible"));
        // Within a few frames of the scroll, not after a polling interval.
        const shown = (on) =>
          page.waitForFunction((want) => document.querySelector(".back-to-top").classList.contains("is-visible") === want, on, { timeout: 500 });
        for (const { name, selector, mode } of scrollers) {
          await page.getByRole("button", { name: mode }).click();
          const box = page.locator(selector);
          const style = await box.evaluate((el) => {
            const before = el.style.cssText;
            Object.assign(el.style, { flex: "none", height: "200px", minHeight: "0", overflow: "auto" });
            return before;
          });
          assert.equal(await visible(), false, name);
          await box.evaluate((el) => (el.scrollTop = 1000));
          await shown(true);
          await box.evaluate((el) => (el.scrollTop = 0));
          await shown(false);
          await box.evaluate((el, before) => (el.style.cssText = before), style);
        }
      },
    ));
});

describe("input methods", () => {
  it("Enter that confirms a composition in the comment input does not apply the comment", () =>
    withPage(project({ items: [item("c1", "第一章")], documents: [document("c1", "一句话")] }), async (app) => {
      const { page, editor } = app;
      await editor.click();
      await page.keyboard.press(`${mod}+End`);
      await page.keyboard.press("Shift+Home");
      await page.getByTitle("添加批注").click();
      const input = page.getByPlaceholder("输入批注内容...");
      await input.pressSequentially("注");
      const cdp = await page.context().newCDPSession(page);
      await cdp.send("Input.imeSetComposition", { text: "pi", selectionStart: 2, selectionEnd: 2 });
      await cdp.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Enter", code: "Enter", windowsVirtualKeyCode: 229 });
      await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: "Enter", code: "Enter", windowsVirtualKeyCode: 229 });
      await cdp.send("Input.insertText", { text: "批" });
      assert.equal(await input.inputValue(), "注批", "the composition ended in the input, which stays open");
      assert.equal(await app.stored("c1"), "一句话");
      await input.press("Enter");
      await assertEventually(() => app.stored("c1"), '<comment value="注批">一句话</comment>');
    }));
});

describe("find and replace", () => {
  const threeMatches = () =>
    project({
      items: [item("c1", "第一章"), item("c2", "第二章"), item("c3", "第三章")],
      documents: [
        document("c1", "灯下的灯，灯影。"),
        document("c2", '没有。<entity id="lin" type="character">林照</entity>说灯。'),
        document("c3", '灯火。**灯**与<comment value="灯的批注">灯</comment>'),
      ],
      entities: [entity("lin", "林照", [])],
    });

  const counter = (page) => page.getByTestId("find-counter");
  const openFind = async (page, term) => {
    await page.getByTestId("toggle-find").click();
    await page.getByPlaceholder("查找正文内容...").fill(term);
  };

  it("counts 1/3, next 2/3, 3/3, 1/3, previous 3/3, with the current match highlighted", () =>
    withPage(threeMatches(), async (app) => {
      const { page } = app;
      await openFind(page, "灯");
      await assertEventually(() => counter(page).innerText(), "1/3");
      await assertEventually(() => page.locator(".search-match").count(), 3);
      const next = page.getByTitle("下一个匹配项");
      const seen = [];
      for (let i = 0; i < 3; i++) {
        // Each click's count, once the bar has redrawn.
        const before = await counter(page).innerText();
        await next.click();
        await page.waitForFunction((old) => document.querySelector('[data-testid="find-counter"]').innerText !== old, before);
        seen.push(await counter(page).innerText());
      }
      assert.deepEqual(seen, ["2/3", "3/3", "1/3"]);
      await page.getByTitle("上一个匹配项").click();
      await assertEventually(() => counter(page).innerText(), "3/3");
      assert.equal(await page.locator(".search-match-current").innerText(), "灯");
      await app.screenshot("find-bar");
    }));

  it("follows a term through three chapters picked with the bar open, the index kept within each chapter", () =>
    withPage(
      project({
        items: [item("c1", "第一章"), item("c2", "第二章"), item("c3", "第三章"), item("c4", "第四章")],
        documents: [
          document("c1", "灯下的灯，灯影。"),
          document("c2", "一盏灯，两盏灯。"),
          document("c3", "灯火，灯芯，灯罩，灯油。"),
          document("c4", "无光。"),
        ],
      }),
      async (app) => {
        const { page, editor } = app;
        const field = page.getByPlaceholder("查找正文内容...");
        const shows = async (title, counted, marks, what) => {
          await assertEventually(() => page.locator(".manuscript-title").inputValue(), title, `${what}: the chapter shown`);
          await assertEventually(() => counter(page).innerText(), counted, `${what}: the counter`);
          await assertEventually(() => editor.locator(".search-match").count(), marks, `${what}: the marks`);
          assert.equal(await editor.locator(".search-match-current").count(), marks > 0 ? 1 : 0, `${what}: one current match`);
          assert.equal(await field.inputValue(), "灯", `${what}: the bar is open with the term`);
        };
        await openFind(page, "灯");
        await shows("第一章", "1/3", 3, "the first chapter");
        await page.getByTitle("上一个匹配项").click();
        await shows("第一章", "3/3", 3, "the last match of the first chapter");

        // The third match has no place in a chapter of two: the first is current.
        await page.locator('[data-item="c2"]').click();
        await shows("第二章", "1/2", 2, "the second chapter");
        await page.getByTitle("下一个匹配项").click();
        await shows("第二章", "2/2", 2, "the second match of the second chapter");

        // The second match has a place in a chapter of four: it stays current.
        await page.locator('[data-item="c3"]').click();
        await shows("第三章", "2/4", 4, "the third chapter");
        assert.equal(await editor.locator(".search-match").nth(1).getAttribute("class"), "search-match search-match-current");
        await page.getByTitle("下一个匹配项").click();
        await shows("第三章", "3/4", 4, "a step in the third chapter");

        await page.locator('[data-item="c4"]').click();
        await shows("第四章", "0/0", 0, "a chapter without the term");
        assert.equal(await page.getByTitle("下一个匹配项").isDisabled(), true);

        // A closed bar marks nothing, in the open chapter or the next one picked.
        await page.locator('[data-item="c1"]').click();
        await shows("第一章", "1/3", 3, "back at the first chapter");
        await page.getByTitle("关闭检索栏 (Esc)").click();
        await assertEventually(() => editor.locator(".search-match").count(), 0, "marks after closing");
        await page.locator('[data-item="c2"]').click();
        await assertEventually(() => page.locator(".manuscript-title").inputValue(), "第二章");
        assert.equal(await editor.locator(".search-match").count(), 0, "marks in a chapter picked with the bar closed");
        assert.equal(await field.count(), 0, "the bar stays closed");
      },
    ));

  it("a term of only spaces matches nothing, in the chapter and in the whole book", () =>
    withPage(project({ items: [item("c1", "一")], documents: [document("c1", "a b  c")] }), async (app) => {
      const { page } = app;
      await openFind(page, "  ");
      assert.equal(await counter(page).innerText(), "0/0");
      assert.equal(await page.locator(".search-match").count(), 0);
      await page.getByTitle("整本书全局检索范围 (Global Search)").click();
      assert.equal(await counter(page).innerText(), "0/0");
      assert.equal(await page.getByTitle("下一个匹配项").isDisabled(), true);
    }));

  it("whole-book next crosses into the next chapter with a match", () =>
    withPage(threeMatches(), async (app) => {
      const { page, editor } = app;
      await openFind(page, "灯");
      await page.getByTitle("整本书全局检索范围 (Global Search)").click();
      await assertEventually(() => counter(page).innerText(), "1/7");
      await page.getByTitle("下一个匹配项").click();
      await page.getByTitle("下一个匹配项").click();
      await page.getByTitle("下一个匹配项").click();
      await assertEventually(() => counter(page).innerText(), "4/7");
      await assertEventually(() => page.locator(".manuscript-title").inputValue(), "第二章");
      await editor.locator(".search-match-current").waitFor();
      await assertEventually(() => editor.locator(".search-match").count(), 1);
    }));

  it("whole-book replace-all keeps entity tags and comments and inserts the text literally", () =>
    withPage(threeMatches(), async (app) => {
      const { page } = app;
      await openFind(page, "灯");
      await page.getByTitle("整本书全局检索范围 (Global Search)").click();
      await page.getByPlaceholder("替换为...").fill("$&");
      await page.getByRole("button", { name: "全部替换" }).click();
      await assertEventually(() => app.stored("c1"), "$&下的$&，$&影。");
      await assertEventually(() => app.stored("c2"), '没有。<entity id="lin" type="character">林照</entity>说$&。');
      // An `&` that ends a run of text is written as a reference: what follows is another run.
      await assertEventually(() => app.stored("c3"), '$&火。**$&amp;**与<comment value="灯的批注">$&amp;</comment>');
      await assertEventually(() => counter(page).innerText(), "0/0");
    }));

  it("whole-book replace in another chapter opens it and replaces the highlighted match", () => {
    const state = threeMatches();
    state.binder.unshift(item("c0", "序章"));
    state.documents.unshift(document("c0", "无匹配。"));
    state.selectedItemId = "c0";
    return withPage(state, async (app) => {
      const { page } = app;
      await openFind(page, "灯");
      await page.getByTitle("整本书全局检索范围 (Global Search)").click();
      await page.getByTitle("下一个匹配项").click();
      await page.locator('[data-item="c0"]').click();
      await assertEventually(() => counter(page).innerText(), "1/7", "the open chapter has no match: the first entry is current");
      await page.getByPlaceholder("替换为...").fill("烛");
      await page.getByRole("button", { name: "替换", exact: true }).click();
      await assertEventually(() => page.locator(".manuscript-title").inputValue(), "第一章");
      await assertEventually(() => app.stored("c1"), "烛下的灯，灯影。");
      assert.equal(await app.stored("c0"), "无匹配。");
    });
  });
});

describe("whole-book find in a long book", () => {
  // 300 chapters of 6,000 characters with bold words; chapter k holds
  // k % 3 + 1 matches of "灯" (600 in all), the first at its start and one
  // more each 2,000 characters. The book takes seconds to search.
  const CHAPTERS = 300;
  const matchesIn = (k) => (k % 3) + 1;
  function longBook(selected) {
    const filler = "风从河面上吹过来，岸边的芦苇一层层地倒伏下去。";
    const items = [];
    const documents = [];
    for (let k = 1; k <= CHAPTERS; k++) {
      const parts = [];
      for (let m = 0; m < 3; m++) {
        const part = (m < matchesIn(k) ? "灯" : "") + filler.repeat(Math.ceil(2000 / filler.length));
        parts.push(part.slice(0, 2000).match(/.{1,200}/g).join("\n\n").replace(/岸边/g, "**岸边**"));
      }
      items.push(item("c" + k, "第" + k + "章"));
      documents.push(document("c" + k, parts.join("\n\n")));
    }
    return project({ items, documents, selected });
  }
  // The place of chapter k's match m (from 0) in the complete list, from 1.
  const placeOf = (k, m) => Array.from({ length: k - 1 }, (_, i) => matchesIn(i + 1)).reduce((a, b) => a + b, 0) + m + 1;
  const counter = (page) => page.getByTestId("find-counter");
  const title = (page) => page.locator(".manuscript-title").inputValue();
  const openWholeBook = async (page, term) => {
    await page.getByTestId("toggle-find").click();
    await page.getByTitle("整本书全局检索范围 (Global Search)").click();
    await page.getByPlaceholder("查找正文内容...").fill(term);
  };

  it("shows the open chapter's matches while the rest is searched, and steps as in the complete list", () =>
    withPage(longBook("c151"), async (app) => {
      const { page, editor } = app;
      await openWholeBook(page, "灯");
      const note = page.locator(".find-progress");
      await note.waitFor();
      // While chapters are still being searched: next to the open chapter's
      // second match, past its last into the next chapter, then back over
      // the open chapter into the one before it. Each step a frame apart.
      const searchingAtEachStep = await page.evaluate(async () => {
        const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
        while (!document.querySelector(".ProseMirror .search-match-current")) await frame();
        const notes = [];
        for (const title of ["下一个匹配项", "下一个匹配项", "上一个匹配项", "上一个匹配项", "上一个匹配项"]) {
          notes.push(document.querySelector(".find-progress")?.textContent ?? "no note");
          document.querySelector(`[title="${title}"]`).click();
          await frame();
        }
        return notes;
      });
      for (const shown of searchingAtEachStep) assert.match(shown, /^正在搜索… \(\d+\/300 章\)$/, "each step taken while the book was being searched");
      await assertEventually(() => title(page), "第150章");
      await note.waitFor({ state: "detached", timeout: 60_000 });
      assert.equal(await counter(page).innerText(), `${placeOf(150, 0)}/600`);
      assert.equal(await editor.locator(".search-match-current").count(), 1);
      await app.screenshot("whole-book-find-done");
      assert.deepEqual(app.errors, []);
    }));

  it("a chapter typed into while the book is searched is counted as it is after the typing", () =>
    withPage(longBook("c2"), async (app) => {
      const { page, editor } = app;
      await openWholeBook(page, "灯");
      const note = page.locator(".find-progress");
      await note.waitFor();
      // Two more matches typed at the chapter's end, each key restarting the search.
      await editor.locator("p").first().click();
      await page.keyboard.press(`${mod}+End`);
      const typedWhileSearching = await note.count();
      await page.keyboard.type("灯和灯");
      assert.equal(typedWhileSearching, 1, "the typing began while the book was being searched");
      await note.waitFor({ state: "detached", timeout: 60_000 });
      assert.equal(await page.getByPlaceholder("查找正文内容...").inputValue(), "灯");
      await assertEventually(() => counter(page).innerText(), `${placeOf(2, 0)}/602`);
      await assertEventually(() => editor.locator(".search-match").count(), matchesIn(2) + 2);
    }));

  it("a new term drops the search of the one before: its counts only grow, up to the whole book's", () =>
    withPage(longBook("c1"), async (app) => {
      const { page } = app;
      await openWholeBook(page, "灯");
      await page.locator(".find-progress").waitFor();
      // Every counter shown, with the term in the field when it was shown.
      await page.evaluate(() => {
        window.__counts = [];
        const bar = document.querySelector(".find-replace-bar");
        new MutationObserver(() =>
          window.__counts.push([bar.querySelector("input").value, bar.querySelector('[data-testid="find-counter"]').textContent]),
        ).observe(bar, { subtree: true, characterData: true, childList: true });
      });
      // Each chapter's matches of "灯" are also matches of "灯风".
      await page.getByPlaceholder("查找正文内容...").fill("灯风");
      await page.locator(".find-progress").waitFor({ state: "detached", timeout: 60_000 });
      // Long enough for a search left running to have shown its next slices.
      await page.waitForTimeout(500);
      assert.equal(await counter(page).innerText(), "1/600");
      const totals = (await page.evaluate(() => window.__counts))
        .filter(([term]) => term === "灯风")
        .map(([, shown]) => Number(shown.split("/")[1]))
        .filter((total, i, all) => i === 0 || total !== all[i - 1]);
      const firstCount = totals.findIndex((t) => t > 0);
      assert.ok(firstCount >= 0 && totals.length - firstCount > 2, `counts grew in steps: ${totals}`);
      assert.deepEqual(totals.slice(firstCount), [...totals.slice(firstCount)].sort((a, b) => a - b), `never fell back: ${totals}`);
      assert.equal(totals.at(-1), 600);
    }));
});

describe("revision marks", () => {
  it("text typed beside a tracked deletion or insertion stays the writer's when the changes are accepted and rejected", () =>
    withPage(
      project({ items: [item("c1", "第一章")], documents: [document("c1", "<del>风从河面上吹过来。</del>全文<ins>新句</ins>")] }),
      async (app) => {
        const { page, editor } = app;
        await editor.click();
        // The caret at the paragraph's start, before the deletion, set in the
        // editor itself: a DOM selection reaches it only on a later event.
        await editor.evaluate((el) => el.editor.commands.setTextSelection(1));
        await page.keyboard.type("我写的。");
        await page.keyboard.press("End");
        await page.keyboard.type("尾声");
        await assertEventually(() => app.stored("c1"), "我写的。<del>风从河面上吹过来。</del>全文<ins>新句</ins>尾声");
        await editor.locator("del").click();
        await page.getByRole("button", { name: "接受修改" }).click();
        await editor.locator("ins").click();
        await page.getByRole("button", { name: "拒绝修改" }).click();
        await assertEventually(() => app.stored("c1"), "我写的。全文尾声");
      },
    ));
});
