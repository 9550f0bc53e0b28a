import { describe, expect, it } from "vitest";
import { plainModeText, storedAfterPlainEdit } from "./plainModeText";
import { markdownToHtml } from "./storedText";
import { writerText } from "./writerText";

describe("the plain mode's text", () => {
  // [what, stored text, what the plain mode shows]
  const cases: [string, string, string][] = [
    ["references shown as characters", "&#12288;&#12288;AT&amp;T 1&#61;1 a&#42;b &lt;注&gt;", "　　AT&T 1=1 a*b <注>"],
    ["tags and markers as written", '# 题\n\n**粗** <comment value="a&amp;b">字</comment>', '# 题\n\n**粗** <comment value="a&amp;b">字</comment>'],
    ["an & that begins no reference", "AT&T &", "AT&T &"],
    ["a legacy name without its ;", "&copy2026", "©2026"],
  ];
  it.each(cases)("%s", (_what, stored, shown) => {
    expect(plainModeText(stored)).toBe(shown);
  });
});

describe("an edit in the plain mode written back", () => {
  // [what, stored text before, the plain mode's text after the edit, stored text after]
  const cases: [string, string, string, string][] = [
    ["nothing changed", "&#12288;a&#42;b", "　a*b", "&#12288;a&#42;b"],
    ["typing after an escaped character keeps the rest as stored", "&#12288;a&#42;b", "　a*bc", "&#12288;a&#42;bc"],
    ["typed markers and tags are markup", "a", "a **b** <i>c</i> ==d==\n\n# e", "a **b** <i>c</i> ==d==\n\n# e"],
    ["the writer's escaped characters beside typed markers stay text", "&#42;x&lt;b>&#61;", "*x*<b>=", "&#42;x*&lt;b>&#61;"],
    ["an edit beside a marker never takes half of it", "==亮==", "==亮=x==", "==亮=x=="],
    ["typed letters after & that would make a reference", "AT&am", "AT&amp;", "AT&amp;amp;"],
    ["typed & before letters that would make a reference", "lt;", "&lt;", "&amp;lt;"],
    ["the writer's text as typed", "", "　　他在AT&T上班，1=1。", "　　他在AT&T上班，1=1。"],
    ["deleting inside a reference's character removes the reference", "a&#42;b", "ab", "ab"],
    ["editing inside a tag changes it directly", '<comment value="x">字</comment>', '<comment value="y">字</comment>', '<comment value="y">字</comment>'],
    ["appending after a tag keeps the tag", "<ins>加</ins>", "<ins>加</ins>x", "<ins>加</ins>x"],
    ["markers deleted as written", "**粗**", "粗", "粗"],
  ];
  it.each(cases)("%s", (_what, before, edited, after) => {
    const stored = storedAfterPlainEdit(before, edited);
    expect(stored).toBe(after);
    expect(plainModeText(stored)).toBe(edited);
  });

  it("keeps what the writer typed through reading and searching", () => {
    const typed = "　　他在AT&T上班，1=1，&amp;，&lt;注&gt;";
    const stored = storedAfterPlainEdit("", typed);
    expect(writerText(stored)).toBe(typed);
    const shown = new DOMParser().parseFromString(markdownToHtml(stored), "text/html").body.textContent;
    expect(shown).toBe(typed);
  });

  it("shows exactly what was typed after an insertion or deletion at any place", () => {
    const stored = '&#12288;# 题\n\n**粗&#42;**AT&amp;T<comment value="a&amp;b">字</comment>==亮==&copy2026 &lt;x&gt;';
    const shown = plainModeText(stored);
    // Breaking a tag (its `<`, the letter or `/` after it, its `>`) changes
    // what is tag and what is text, whose references show decoded.
    const tagStarts = [shown.indexOf("<comment"), shown.indexOf("</comment")];
    const tagEnds = [shown.indexOf(">字"), shown.indexOf(">==")];
    for (let at = 0; at <= shown.length; at++) {
      const edits = [];
      if (!tagStarts.includes(at - 1)) edits.push(shown.slice(0, at) + "&amp;字" + shown.slice(at));
      if (![...tagStarts, ...tagEnds].includes(at) && !tagStarts.includes(at - 1)) edits.push(shown.slice(0, at) + shown.slice(at + 1));
      for (const edited of edits) {
        expect(plainModeText(storedAfterPlainEdit(stored, edited))).toBe(edited);
      }
    }
  });
});
