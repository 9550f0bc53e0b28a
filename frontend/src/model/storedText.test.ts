import { describe, expect, it } from "vitest";
import {
  decodeAttributeValue,
  htmlToStoredText,
  markdownToHtml,
  plainTextForCount,
  plainLineToStored,
  plainTextForExport,
  storedTextWithoutTags,
} from "./storedText";
import { writerText } from "./writerText";

const COMMENT_TAG = (v: string) => `<comment value="${v}">`;
const RED = '<mark data-color="#fecaca" style="background-color: #fecaca; color: inherit;">';

describe("stored text -> editor HTML -> stored text is the identity", () => {
  // [what, stored text, the editor HTML it opens as]
  const cases: [string, string, string][] = [
    ["plain paragraph", "他推开门。", "<p>他推开门。</p>"],
    ["two paragraphs", "甲\n\n乙", "<p>甲</p><p>乙</p>"],
    ["headings", "# 一\n\n## 二\n\n### 三", "<h1>一</h1><h2>二</h2><h3>三</h3>"],
    ["line break", "第一行\n第二行", "<p>第一行<br />第二行</p>"],
    ["two hard breaks stay two", "a\n<br />b", "<p>a<br /><br />b</p>"],
    ["breaks at the edges of a paragraph", "<br />a<br />", "<p><br />a<br /></p>"],
    ["paragraph of breaks only", "<br /><br />", "<p><br /><br /></p>"],
    ["quote", "> 引文", "<blockquote>引文</blockquote>"],
    ["quote with a break", "> 一\n> 二", "<blockquote>一<br />二</blockquote>"],
    ["quote with an empty line", "> 一\n>\n> 二", "<blockquote>一<br /><br />二</blockquote>"],
    ["bold", "**粗**", "<p><strong>粗</strong></p>"],
    ["italic", "*斜*", "<p><em>斜</em></p>"],
    ["highlight", "==亮==", "<p><mark>亮</mark></p>"],
    ["coloured highlight", `${RED}红</mark>`, `<p>${RED}红</mark></p>`],
    ["bold containing italic", "**a *b* c**", "<p><strong>a <em>b</em> c</strong></p>"],
    ["bold ending in italic", "**a *b***", "<p><strong>a <em>b</em></strong></p>"],
    ["bold starting with italic", "***a* b**", "<p><strong><em>a</em> b</strong></p>"],
    ["bold italic word", "***w***", "<p><strong><em>w</em></strong></p>"],
    ["bold then italic", "**a***b*", "<p><strong>a</strong><em>b</em></p>"],
    ["italic then bold", "*a***b**", "<p><em>a</em><strong>b</strong></p>"],
    ["bold italic then italic", "***a****b*", "<p><strong><em>a</em></strong><em>b</em></p>"],
    ["italic containing highlight", "*x ==y==*", "<p><em>x <mark>y</mark></em></p>"],
    ["highlight then italic highlight", "==a==*==b==*", "<p><mark>a</mark><em><mark>b</mark></em></p>"],
    ["bold around an AI suggestion", '**<ai-suggestion value="改">词</ai-suggestion>**',
      '<p><strong><ai-suggestion value="改">词</ai-suggestion></strong></p>'],
    ["comment", `${COMMENT_TAG("说明")}字</comment>`, `<p>${COMMENT_TAG("说明")}字</comment></p>`],
    ["entity", '<entity id="e1" type="location">旧宅</entity>', '<p><entity id="e1" type="location">旧宅</entity></p>'],
    ["revisions", "<ins>加</ins><del>删</del>", "<p><ins>加</ins><del>删</del></p>"],
    ["writer's < > &", "a&lt;b &amp;nbsp; c&gt;d", "<p>a&lt;b &amp;nbsp; c&gt;d</p>"],
    ["writer's * and =", "2&#42;3&#42;4 &#61;&#61;x&#61;&#61;", "<p>2&#42;3&#42;4 &#61;&#61;x&#61;&#61;</p>"],
    ["paragraph starting with #", "&#35; 不是标题", "<p>&#35; 不是标题</p>"],
    ["heading whose text starts with #", "# # x", "<h1># x</h1>"],
    ["paragraph indented with full-width spaces", "　　正文", "<p>　　正文</p>"],
    ["spaces at both edges of a paragraph", "&#32;&#32;a b&#32;", "<p>&#32;&#32;a b&#32;</p>"],
    ["spaces around a break stay as typed", "　a \n b&#9;", "<p>　a <br /> b&#9;</p>"],
    ["indented paragraph starting with #", "　# x", "<p>　# x</p>"],
    ["heading with edge spaces", "## &#32;章　", "<h2>&#32;章　</h2>"],
    ["quote with edge spaces", "> 　引 \n> 文&#32;", "<blockquote>　引 <br />文&#32;</blockquote>"],
    ["paragraph of spaces only", "　&#32;", "<p>　&#32;</p>"],
    ["indented paragraph with the writer's & = * < >", "　　他在AT&T上班，1=1，a&#42;b，&lt;注&gt;。",
      "<p>　　他在AT&T上班，1=1，a&#42;b，&lt;注&gt;。</p>"],
    ["ampersands that would begin a reference", "&amp;amp; &amp;#12288; &amp;copy &amp;", "<p>&amp;amp; &amp;#12288; &amp;copy &amp;</p>"],
    ["= beside another = or at a mark's edge", "a&#61;&#61;b **&#61;x&#61;**", "<p>a&#61;&#61;b <strong>&#61;x&#61;</strong></p>"],
    ["# and > opening a later line", "a\n&#35; b\n&gt; c", "<p>a<br />&#35; b<br />&gt; c</p>"],
    ["no-break space at the edges as typed", "\u00a0a\u00a0", "<p>\u00a0a\u00a0</p>"],
  ];
  it.each(cases)("%s", (_what, stored, html) => {
    expect(markdownToHtml(stored)).toBe(html);
    expect(htmlToStoredText(html)).toBe(stored);
  });
});

describe("text written with more references by the earlier form reads the same", () => {
  // [what, stored text as written before, the editor HTML it opens as]
  const cases: [string, string, string][] = [
    ["paragraph indented with full-width spaces", "&#12288;&#12288;正文", "<p>&#12288;&#12288;正文</p>"],
    ["spaces around a break", "&#12288;a \n b&#9;", "<p>&#12288;a <br /> b&#9;</p>"],
    ["indented paragraph starting with #", "&#12288;# x", "<p>&#12288;# x</p>"],
    ["heading with edge spaces", "## &#32;章&#12288;", "<h2>&#32;章&#12288;</h2>"],
    ["quote with edge spaces", "> &#12288;引 \n> 文&#32;", "<blockquote>&#12288;引 <br />文&#32;</blockquote>"],
    ["paragraph of spaces only", "&#12288;&#32;", "<p>&#12288;&#32;</p>"],
    ["every = and & escaped", "AT&amp;T 1&#61;1", "<p>AT&amp;T 1&#61;1</p>"],
  ];
  it.each(cases)("%s", (_what, stored, html) => {
    expect(markdownToHtml(stored)).toBe(html);
    // Saved again it takes today's form, which searches the same.
    const rewritten = htmlToStoredText(html);
    expect(markdownToHtml(rewritten)).toBe(markdownToHtml(htmlToStoredText(markdownToHtml(rewritten))));
    expect(writerText(rewritten)).toBe(writerText(stored));
  });
});

describe("the writer's own text survives unchanged", () => {
  // Each text is typed into one paragraph of the editor; what it shows after
  // a save and reopening must be the same text.
  const typed = [
    "a<b",
    "&nbsp;",
    "x > y & z < w",
    "<comment value=\"x\">not a tag</comment>",
    "5*3*2 and **not bold**",
    "==not highlighted==",
    "a=b, c==d",
    "# not a heading",
    "> not a quote",
    "### three",
    "&amp;lt;",
    "**",
    "*",
    "　　正文",
    "  two spaces, then one at the end ",
    "\u00a0nbsp\u00a0",
    "\t# indented, not a heading",
    "　",
    "　　他在AT&T上班，1=1。",
    "&#12288;",
    "&copy2026 &amp x&",
    "=",
    "a=",
    "=a==b===c",
    " \u3000 a \u3000 ",
    "<注> ‹注›",
  ];
  it.each(typed)("%s", (text) => {
    const holder = document.createElement("p");
    holder.textContent = text;
    const stored = htmlToStoredText(holder.outerHTML);
    const reopened = new DOMParser().parseFromString(markdownToHtml(stored), "text/html").body;
    expect(reopened.children.length).toBe(1);
    expect(reopened.firstElementChild!.localName).toBe("p");
    expect(reopened.firstElementChild!.innerHTML).toBe(holder.innerHTML);
    expect(plainTextForExport(stored)).toBe(text);
  });

  // An imported line goes the same way without the editor.
  it.each([...typed.filter((t) => t.trim() !== ""), "x<y 而且 y>z", "AT&amp;T", "<del>gone</del>"])("imported line %s", (text) => {
    const stored = plainLineToStored(text);
    const reopened = new DOMParser().parseFromString(markdownToHtml(stored), "text/html").body;
    expect(reopened.children.length).toBe(1);
    expect(reopened.firstElementChild!.localName).toBe("p");
    expect(reopened.firstElementChild!.textContent).toBe(text);
    expect(plainTextForExport(stored)).toBe(text);
  });

  it("a blank imported line adds no paragraph", () => {
    expect(["", "   ", "\t", "　"].map(plainLineToStored)).toEqual(["", "", "", ""]);
  });
});

describe("reading stored text", () => {
  const cases: [string, string | null | undefined, string][] = [
    ["empty", "", "<p></p>"],
    ["missing", undefined, "<p></p>"],
    ["white space only", "  \n\n \t ", "<p></p>"],
    ["four line feeds are one separator", "甲\n\n\n\n乙", "<p>甲</p><p>乙</p>"],
    ["CR LF reads like LF", "甲\r\n\r\n乙\r\n丙", "<p>甲</p><p>乙<br />丙</p>"],
    ["a byte-order mark before the text", "\uFEFF　　甲", "<p>　　甲</p>"],
    ["other white space at the edges is the writer's", "\u3000甲\u00a0\n\n\u2003乙", "<p>\u3000甲\u00a0</p><p>\u2003乙</p>"],
    ["# followed by a letter", "#tag", "<p>#tag</p>"],
    ["four #", "#### x", "<p>#### x</p>"],
    ["heading over two lines", "# 一\n二", "<h1>一<br />二</h1>"],
    ["quote line without space", "> a\n>b", "<blockquote>a<br />b</blockquote>"],
    ["a lone < is text", "1 < 2", "<p>1 &lt; 2</p>"],
    ["unterminated tag start is text", "a<b", "<p>a&lt;b</p>"],
    ["lone markers stay", "a * b ==c", "<p>a * b ==c</p>"],
    ["a star pair reads as italic, as before", "a * b ** c", "<p>a <em> b </em>* c</p>"],
    ["empty bold is text", "****", "<p>****</p>"],
    ["markers inside a tag are opaque", '<comment value="**x**">y</comment>', '<p><comment value="**x**">y</comment></p>'],
    ["a tag does not end a marker span", "**a<ins>b</ins>c**", "<p><strong>a<ins>b</ins>c</strong></p>"],
    ["unescaped > inside a quoted value", '<comment value="a > b">x</comment>', '<p><comment value="a > b">x</comment></p>'],
    ["older italic pairs", "*a*b*c*", "<p><em>a</em>b<em>c</em></p>"],
  ];
  it.each(cases)("%s", (_what, stored, html) => {
    expect(markdownToHtml(stored)).toBe(html);
  });
});

describe("writing editor HTML", () => {
  const cases: [string, string, string][] = [
    ["an empty editor", "<p></p>", ""],
    ["empty paragraphs are dropped", "<p></p><p>a</p><p></p><p></p><p>b</p>", "a\n\nb"],
    ["an empty heading is dropped", "<h1></h1><p>a</p>", "a"],
    ["an empty quote is dropped", "<blockquote><p></p></blockquote><p>a</p>", "a"],
    ["quote of two paragraphs", "<blockquote><p>a</p><p>b</p></blockquote>", "> a\n>\n> b"],
    ["quote with edge breaks", "<blockquote><p><br>a<br></p></blockquote>", "> <br />a<br />"],
    ["lower headings and code are paragraphs", "<h4>x</h4><pre><code>y</code></pre>", "x\n\ny"],
    ["list items become paragraphs", "<ul><li><p>a</p></li><li><p>b</p></li></ul>", "a\n\nb"],
    ["unstored marks keep their text", "<p><u>u</u><s>s</s><code>c</code><a href=\"x\">l</a></p>", "uscl"],
    ["editor comment span", '<p><span data-comment="c" value="c" class="editor-comment">w</span></p>',
      '<comment value="c">w</comment>'],
    ["comment value from data-comment", '<p><span data-comment="d">w</span></p>', '<comment value="d">w</comment>'],
    ["entity span", '<p><span data-entity-id="e" id="e" data-entity-type="term" type="term" class="entity-mention type-term">w</span></p>',
      '<entity id="e" type="term">w</entity>'],
    ["entity without type", '<p><span class="entity-mention" data-entity-id="e">w</span></p>',
      '<entity id="e" type="character">w</entity>'],
    ["suggestion span", '<p><span data-suggestion="s" value="s" class="ai-suggestion">w</span></p>',
      '<ai-suggestion value="s">w</ai-suggestion>'],
    ["revision attributes dropped", '<p><ins class="revision-ins">a</ins><del class="revision-del">b</del></p>', "<ins>a</ins><del>b</del>"],
    ["colour from the style", '<p><mark style="background-color: #bfdbfe; color: inherit">x</mark></p>',
      '<mark data-color="#bfdbfe" style="background-color: #bfdbfe; color: inherit;">x</mark>'],
    ["other spans keep their text", '<p><span class="x">w</span></p>', "w"],
    ["tag names in any case", "<P><STRONG>x</STRONG></P>", "**x**"],
    ["comment with quotes, >, *, == and a line break",
      '<p><span data-comment="&quot;a&quot; > *b* ==c==\nd">w</span></p>',
      '<comment value="&quot;a&quot; &gt; *b* ==c==&#10;d">w</comment>'],
    ["apostrophe and CR in a value", "<p><span data-comment=\"it's\r\">w</span></p>", '<comment value="it&#39;s&#13;">w</comment>'],
  ];
  it.each(cases)("%s", (_what, html, stored) => {
    expect(htmlToStoredText(html)).toBe(stored);
  });

  it("keeps a comment's text through repeated saves and reopenings", () => {
    const value = '"引号" > *星* ==等== & <尖>\n第二行';
    const holder = document.createElement("span");
    holder.setAttribute("data-comment", value);
    holder.textContent = "字";
    let stored = htmlToStoredText(`<p>${holder.outerHTML}</p>`);
    for (let round = 0; round < 3; round++) {
      const body = new DOMParser().parseFromString(markdownToHtml(stored), "text/html").body;
      expect(body.querySelector("comment")!.getAttribute("value")).toBe(value);
      stored = htmlToStoredText(body.innerHTML);
    }
    const raw = /value="([^"]*)"/.exec(stored)![1];
    expect(raw).not.toMatch(/[<>\n]/);
    expect(decodeAttributeValue(raw)).toBe(value);
  });

  it("parses markup inertly", () => {
    const w = window as unknown as { pwned?: number };
    delete w.pwned;
    const stored = htmlToStoredText('<p>a<img src="x" onerror="window.pwned=1"><script>window.pwned=2</script></p>');
    expect(stored).toBe("a");
    expect(w.pwned).toBeUndefined();
  });
});

describe("counting and export texts", () => {
  // [what, stored text, counting text, export text]
  const cases: [string, string, string, string][] = [
    ["empty", "", "", ""],
    ["heading and paragraph", "# 标题\n\n正文", " 标题\n\n正文", "# 标题\n\n正文"],
    ["bold word, hyphen and parentheses", "**word** - (aside)", "word  aside", "**word** - (aside)"],
    ["quote", "> 引\n> 文", " 引\n 文", "> 引\n> 文"],
    ["highlight and italic", "==亮== *斜*", "亮 斜", "==亮== *斜*"],
    ["coloured highlight", `${RED}红</mark>`, "红", "红"],
    ["comment", `${COMMENT_TAG("注")}字</comment>`, "字", "字"],
    ["entity", '<entity id="e" type="character">林照</entity>来了', "林照来了", "林照来了"],
    ["deletion then a word", "<del>旧</del>新", "旧新", "新"],
    ["insertion", "<ins>加</ins>", "加", "加"],
    ["suggestion", '<ai-suggestion value="v">词</ai-suggestion>', "词", "词"],
    ["breaks as tags", "a\n<br />b", "a\nb", "a\n\nb"],
    ["writer's escaped characters", "a&lt;b &amp; c&gt;d &#42;e&#42; &#61;", "a<b & c>d *e* =", "a<b & c>d *e* ="],
    ["paragraph starting with #", "&#35; x", "# x", "# x"],
    ["indented first and last paragraphs", "&#12288;&#12288;甲\n\n乙&#32;", "　　甲\n\n乙 ", "　　甲\n\n乙 "],
    ["older unescaped ampersand", "A & B &copy;", "A & B ©", "A & B ©"],
    ["HTML form in one line", "<p>x</p><h2>y</h2><strong>z</strong><br>w", "xyzw", "x\n\ny\n\nz\nw"],
  ];
  it.each(cases)("%s", (_what, stored, count, exported) => {
    expect(plainTextForCount(stored)).toBe(count);
    expect(plainTextForExport(stored)).toBe(exported);
  });

  it("strips tags and decodes for other readers", () => {
    expect(storedTextWithoutTags('**<comment value="x&amp;y">a&lt;b</comment>**')).toBe("**a<b**");
  });
});
