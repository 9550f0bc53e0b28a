import { describe, expect, it } from "vitest";
import { htmlToStoredText } from "./storedText";
import { writerText } from "./writerText";

describe("the writer's text of stored text", () => {
  // [what, stored text, writer's text]
  const cases: [string, string | null | undefined, string][] = [
    ["empty", "", ""],
    ["missing", undefined, ""],
    ["indented paragraph with &, <, *, = and a comment",
      '　　他在<comment value="注&amp;释">AT&T</comment>上班，1=1，a&#42;b，&lt;注>。',
      "　　他在AT&T上班，1=1，a*b，<注>。"],
    ["the same paragraph as the earlier form wrote it",
      "&#12288;&#12288;他在AT&amp;T上班，1&#61;1，a&#42;b，&lt;注&gt;。", "　　他在AT&T上班，1=1，a*b，<注>。"],
    ["markers go", "**粗** *斜* ==亮==", "粗 斜 亮"],
    ["heading and quote prefixes go at line starts only", "# 一\n\n## 二\n\n> 引\n> 文\n\na # b > c", "一\n\n二\n\n引\n文\n\na # b > c"],
    ["four # and a # without space stay", "#### x\n\n#y", "#### x\n\n#y"],
    ["a break tag is a line feed and starts a line", "a<br /># b<BR>c", "a\nb\nc"],
    ["tags of every kind go", '<mark data-color="#fecaca" style="x">红</mark><entity id="e" type="term">词</entity><ins>加</ins><del>删</del>', "红词加删"],
    ["a > inside a quoted value does not end the tag", '<comment value="a > b">字</comment>', "字"],
    ["a < that begins no tag stays", "1 < 2", "1 < 2"],
    ["named references the index knows", "&amp;&lt;&gt;&quot;&apos;&nbsp;", "&<>\"'\u00a0"],
    ["numeric references", "&#12288;&#x41;&#X3000;", "\u3000A\u3000"],
    ["numbers that name no character", "&#0;&#xD800;", "\ufffd\ufffd"],
    ["not references", "&copy; &#1114112; &#; &amp &verylongname12;", "&copy; &#1114112; &#; &amp &verylongname12;"],
    ["a decoded reference is not read again", "&amp;amp; &amp;lt;b&gt;", "&amp; &lt;b>"],
    ["a decoded < does not begin a tag", "&lt;b&gt;x&lt;/b&gt;", "<b>x</b>"],
    ["a lone = stays, a pair goes", "a=b==c", "a=bc"],
    // The same cases as the back end's search index is tested with.
    ["references of the earlier form", "&#12288;&#12288;他在AT&amp;T上班，1&#61;1。", "　　他在AT&T上班，1=1。"],
    ["references of every kind", "a&#42;b &lt;注&gt; &#x2603; &quot;q&quot; &#39;s", "a*b <注> ☃ \"q\" 's"],
    ["a break tag, then an escaped space", "# 第一章\n\n正文<br />&#32;次行", "第一章\n\n正文\n 次行"],
    ["a quote with an empty line", "> 引文\n> 第二行\n>\n> 末行", "引文\n第二行\n\n末行"],
    ["text stored before escaping", "1 < 2 and a lone & here", "1 < 2 and a lone & here"],
    ["references out of range", "&copy; &#0; &#xD800; &#99999999;", "&copy; \ufffd \ufffd &#99999999;"],
  ];
  it.each(cases)("%s", (_what, stored, text) => {
    expect(writerText(stored)).toBe(text);
  });

  it("gives back what the writer typed, whatever it holds", () => {
    const typed = ["AT&T", "1=1", "a*b", "<注>", "‹注>", "　　正文", "&#12288;", "&amp;", "# x", "> y", "a==b", "**not bold**", "x&"];
    for (const text of typed) {
      const holder = document.createElement("p");
      holder.textContent = text;
      const stored = htmlToStoredText(holder.outerHTML);
      expect(writerText(stored)).toBe(text);
    }
  });
});
