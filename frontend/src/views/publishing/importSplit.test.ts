import { describe, expect, it } from "vitest";
import { decodeFileBytes } from "./fileText";
import { DEFAULT_CHAPTER_PATTERN, headingTest, nameWithoutExtension, naturalSort, splitChapters } from "./importSplit";

const byDefault = headingTest(DEFAULT_CHAPTER_PATTERN)!;
const split = (text: string) => splitChapters(text, byDefault).map((c) => [c.title, c.content]);

describe("splitting a file into chapters", () => {
  it.each<[string, string, string[][]]>([
    ["no heading: one preface chapter", "甲\n乙", [["前言/引子", "甲\n乙"]]],
    ["first line a heading: no preface", "第一章 起\n正文", [["第一章 起", "正文"]]],
    ["blank line before the first heading: an empty preface", "\n第一章\n文", [["前言/引子", ""], ["第一章", "文"]]],
    ["preface text, CRLF kept inside, ends trimmed", "序\r\n第1章 开端\r\n一行\r\n\r\n二行\r\n", [["前言/引子", "序"], ["第1章 开端", "一行\r\n\r\n二行"]]],
    [
      "indented headings in every numeral form",
      "  第十二回 甲\n\t第三卷\n第二节 乙\n第一百零一章 不是标题",
      [["第十二回 甲", ""], ["第三卷", ""], ["第二节 乙", "第一百零一章 不是标题"]],
    ],
    ["a heading in the middle of a line is text", "他说第一章很好\n", [["前言/引子", "他说第一章很好"]]],
    ["empty text", "", [["前言/引子", ""]]],
  ])("%s", (_name, text, expected) => {
    expect(split(text)).toEqual(expected);
  });

  it("cuts a title at 60 characters and counts the words of the content", () => {
    const [chapter] = splitChapters("第1章 " + "长".repeat(80) + "\n你好 world", byDefault);
    expect(chapter.title).toBe("第1章 " + "长".repeat(56));
    expect(chapter.wordCount).toBe(3);
  });

  it("takes the writer's own pattern and refuses an invalid one", () => {
    expect(splitChapters("Chapter 1\na\nChapter 2\nb", headingTest("Chapter \\d+")!).map((c) => c.title)).toEqual([
      "Chapter 1",
      "Chapter 2",
    ]);
    // Alternatives stay anchored at the line start.
    expect(splitChapters("x 卷\n卷一", headingTest("章|卷")!).map((c) => c.title)).toEqual(["前言/引子", "卷一"]);
    expect(headingTest("第[一二")).toBeNull();
  });
});

describe("file names", () => {
  it("sorts numerals as numbers, ignoring case", () => {
    const files = ["第10章.txt", "第2章.txt", "b.md", "A.md", "第1章.txt"].map((name) => ({ name }));
    expect(naturalSort(files).map((f) => f.name)).toEqual(["A.md", "b.md", "第1章.txt", "第2章.txt", "第10章.txt"]);
  });

  it.each([
    ["雾港.txt", "雾港"],
    ["卷.一.md", "卷.一"],
    ["无扩展名", "无扩展名"],
    [".txt", ""],
  ])("%s", (name, stem) => {
    expect(nameWithoutExtension(name)).toBe(stem);
  });
});

describe("decoding a file", () => {
  const utf8 = (text: string) => new TextEncoder().encode(text);
  it.each<[string, number[], string, boolean]>([
    ["UTF-8", [...utf8("第一章")], "第一章", false],
    ["UTF-8 with a byte-order mark", [0xef, 0xbb, 0xbf, ...utf8("第一章")], "第一章", false],
    ["GB18030", [0xb5, 0xda, 0xd2, 0xbb, 0xd5, 0xc2, 0x0a, 0x61], "第一章\na", false],
    ["UTF-16 LE", [0xff, 0xfe, 0x2c, 0x7b, 0x00, 0x4e], "第一", false],
    ["UTF-16 BE", [0xfe, 0xff, 0x7b, 0x2c, 0x4e, 0x00], "第一", false],
    ["neither", [0x61, 0xff, 0xff, 0xff], "a\ufffd\ufffd\ufffd", true],
  ])("%s", (_name, bytes, text, lossy) => {
    expect(decodeFileBytes(new Uint8Array(bytes))).toEqual({ text, lossy });
  });
});
