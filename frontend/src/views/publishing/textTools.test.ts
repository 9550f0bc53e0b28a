import { describe, expect, it } from "vitest";
import {
  auditPunctuation,
  computeExportStats,
  escapeHtml,
  fixPunctuation,
  formatParagraphs,
  sanitizeFileName,
  type ParagraphOptions,
} from "./textTools";

describe("auditPunctuation", () => {
  it.each([
    ["", 0, 0, 0],
    ["“你好”（注）", 0, 0, 0],
    ["“他说“走吧”", 1, 0, 0],
    ["（一（二（三）", 0, 2, 0],
    ["你好,世界", 0, 0, 1],
    ["你,好.吗?对!是:的;", 0, 0, 6],
    ["hello, world. ok?", 0, 0, 0],
    ["等等...然后", 0, 0, 0],
    ["结束.", 0, 0, 1],
    // Plain text: a `<` in one chapter and a `>` later hide nothing.
    ["x<y 而且,y>z", 0, 0, 1],
  ])("%j", (text, quotes, brackets, mixed) => {
    expect(auditPunctuation(text)).toEqual({
      unmatchedQuotes: quotes,
      unmatchedBrackets: brackets,
      mixedEnglishPunct: mixed,
    });
  });

  it("finds nothing left to fix after the fix", () => {
    const text = "他说,走吧.真的?好!听着:一;二... OK, fine.";
    expect(auditPunctuation(fixPunctuation(text)).mixedEnglishPunct).toBe(0);
  });
});

describe("fixPunctuation", () => {
  it.each([
    ["", ""],
    ["你,好", "你，好"],
    ["a,b", "a,b"],
    ["你好.", "你好。"],
    [".开始", "。开始"],
    ["真的?是!对:嗯;", "真的？是！对：嗯；"],
    ["等等...然后", "等等...然后"],
    ["他说,OK, 好", "他说，OK, 好"],
    ["3.14圆周率", "3.14圆周率"],
  ])("%j", (text, fixed) => {
    expect(fixPunctuation(text)).toBe(fixed);
  });

  // The rule as the writer is told it: twelve replacements in this order,
  // each over the text the one before left.
  const CJK = "\\u4e00-\\u9fa5";
  const LONE_DOT = "(?<!\\.)\\.(?!\\.)";
  const steps = [[",", "，"], [LONE_DOT, "。"], ["\\?", "？"], ["!", "！"], [":", "："], [";", "；"]].flatMap(([mark, wide]) => [
    [new RegExp(`(?<=[${CJK}])${mark}`, "g"), wide] as const,
    [new RegExp(`${mark}(?=[${CJK}])`, "g"), wide] as const,
  ]);
  const twelveSteps = (text: string) => steps.reduce((out, [pattern, wide]) => out.replace(pattern, wide), text);

  it("gives what the twelve replacements in order give, for every mix of marks, dots, CJK and other characters", () => {
    // Every string of up to four of these, then longer random ones.
    const alphabet = ["中", "a", ",", ".", "?", "!", ":", ";", "。", " ", "\u9fa5", "\u9fa6", "\u4dff"];
    const strings: string[] = [""];
    for (let length = 1, last = [""]; length <= 4; length++) {
      last = last.flatMap((s) => alphabet.map((c) => s + c));
      strings.push(...last);
    }
    let seed = 7;
    for (let n = 0; n < 3000; n++) {
      let s = "";
      for (let i = (n % 40) + 5; i > 0; i--) {
        seed = (Math.imul(seed, 1103515245) + 12345) & 0x7fffffff;
        s += alphabet[seed % alphabet.length];
      }
      strings.push(s);
    }
    const differing = strings.filter((s) => fixPunctuation(s) !== twelveSteps(s));
    expect(differing).toEqual([]);
  });
});

describe("formatParagraphs", () => {
  const opts = (paragraphIndent: boolean, blankLinesRule: ParagraphOptions["blankLinesRule"]) => ({
    paragraphIndent,
    blankLinesRule,
  });
  it.each([
    ["", opts(true, "single"), ""],
    ["一\n二", opts(true, "none"), "\u3000\u3000一\n\u3000\u3000二"],
    ["一\r\n\r\n  二  ", opts(true, "single"), "\u3000\u3000一\n\n\u3000\u3000二"],
    ["一\n二", opts(false, "double"), "一\n\n\n二"],
    ["\u3000\u3000已缩进\n# 标题", opts(true, "single"), "\u3000\u3000已缩进\n\n# 标题"],
    ["  \n\n", opts(true, "single"), ""],
  ])("%j %j", (text, options, formatted) => {
    expect(formatParagraphs(text, options)).toBe(formatted);
  });
});

describe("computeExportStats", () => {
  it.each([
    ["", 0, 0, 0],
    ["你好，world!", 2, 3, 4],
    ["“他”——《书》【注】（一）‘a’、：；？！。", 4, 22, 23],
    ["abc def 中 x<y>z", 1, 1, 6],
  ])("%j", (text, cjk, jinjiang, qidian) => {
    expect(computeExportStats(text)).toEqual({ cjkCount: cjk, jinjiangCount: jinjiang, qidianCount: qidian });
  });
});

describe("escapeHtml", () => {
  it("escapes the five markup characters and nothing else", () => {
    expect(escapeHtml(`<a href="x">Tom's & 汤姆</a>`)).toBe(
      "&lt;a href=&quot;x&quot;&gt;Tom&#39;s &amp; 汤姆&lt;/a&gt;",
    );
    expect(escapeHtml("&amp;")).toBe("&amp;amp;");
  });
});

describe("sanitizeFileName", () => {
  it.each([
    ["雾港: 谁?", undefined, "雾港_ 谁_"],
    ["结局.", undefined, "结局"],
    ["...", undefined, "未命名作品"],
    ["", "备用", "备用"],
    ["  a/b\\c|d*e<f>g\"h  ", undefined, "a_b_c_d_e_f_g_h"],
    ["行\t尾\u0001\u007f\u0085", undefined, "行_尾___"],
  ])("%j", (name, fallback, expected) => {
    expect(sanitizeFileName(name, fallback)).toBe(expected);
  });

  it("keeps a long title within the back end's name length, whole characters only", () => {
    const name = sanitizeFileName("长".repeat(200));
    expect(new TextEncoder().encode(name + "-选段.epub.txt").length).toBeLessThanOrEqual(180);
    expect(name).toBe("长".repeat(50));
    expect(sanitizeFileName("😀".repeat(100))).toBe("😀".repeat(37));
  });
});
