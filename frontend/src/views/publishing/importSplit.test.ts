import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import { decodeFileBytes, notTextMessage } from "./fileText";
import {
  DEFAULT_CHAPTER_PATTERN,
  headingTest,
  nameWithoutExtension,
  naturalSort,
  splitChapters,
  splitChaptersInSlices,
} from "./importSplit";

const byDefault = headingTest(DEFAULT_CHAPTER_PATTERN)!;
const split = (text: string) => splitChapters(text, byDefault).map((c) => [c.title, c.content]);

describe("splitting a file into chapters", () => {
  it.each<[string, string, string[][]]>([
    ["no heading: one preface chapter", "甲\n乙", [["前言/引子", "甲\n乙"]]],
    ["first line a heading: no preface", "第一章 起\n正文", [["第一章 起", "正文"]]],
    ["blank line before the first heading: an empty preface", "\n第一章\n文", [["前言/引子", ""], ["第一章", "文"]]],
    ["preface text, CRLF kept inside, ends trimmed", "序\r\n第1章 开端\r\n一行\r\n\r\n二行\r\n", [["前言/引子", "序"], ["第1章 开端", "一行\r\n\r\n二行"]]],
    [
      "indented headings",
      "  第十二回 甲\n\t第三卷\n　第二节 乙\n文",
      [["第十二回 甲", ""], ["第三卷", ""], ["第二节 乙", "文"]],
    ],
    ["a heading in the middle of a line is text", "他说第一章很好\n", [["前言/引子", "他说第一章很好"]]],
    ["empty text", "", [["前言/引子", ""]]],
    ["every paragraph keeps its indent, the first too", "第一章\n　　甲\n　　乙\n", [["第一章", "　　甲\n　　乙"]]],
    ["blank lines before the first paragraph go, its indent stays", "第一章\n\n \n　　甲\n\n", [["第一章", "　　甲"]]],
    ["a preface's indent and ASCII indent stay", "  序\n第二章\n\t乙", [["前言/引子", "  序"], ["第二章", "\t乙"]]],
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

// Headings a Chinese manuscript is written with, each followed by one line
// of text; every one must start a chapter of its own.
const HEADINGS = [
  "第一章 雾起",
  "第十二回",
  "第一百章 旧港",
  "第一百零一章 夜航",
  "第一百零九章",
  "第二百零一章 归途",
  "第一千零一章",
  "第〇〇七章",
  "第两百章",
  "第两千零二十章",
  "第壹章",
  "第贰拾叁章",
  "第叁佰肆拾伍回",
  "第仟零伍章",
  "第陆卷 山",
  "第柒集",
  "第捌节",
  "第玖分",
  "第拾章",
  "第一万章",
  "第101章",
  "第１０１章 全角",
  "　第３章 缩进",
];
const book = HEADINGS.map((h, i) => h + "\n正文" + i).join("\n") + "\n";
const gb18030 = (text: string) => new Uint8Array(execFileSync("iconv", ["-f", "utf-8", "-t", "gb18030"], { input: text, maxBuffer: 1 << 26 }));

describe("chapter headings in every numeral form", () => {
  it.each([
    ["UTF-8", new TextEncoder().encode(book)],
    ["GB18030", gb18030(book)],
  ])("a %s file splits at each heading", async (_name, bytes) => {
    const read = await decodeFileBytes(bytes, "书.txt");
    if ("error" in read) throw new Error(read.error);
    const chapters = splitChapters(read.parts.join(""), byDefault);
    expect(chapters.map((c) => [c.title, c.content])).toEqual(HEADINGS.map((h, i) => [h.trim(), "正文" + i]));
  });

  it.each([
    ["UTF-8", (text: string) => new TextEncoder().encode(text)],
    ["GB18030", gb18030],
  ])("a %s chapter keeps its first paragraph's indent", async (_name, encode) => {
    const read = await decodeFileBytes(encode("第一章 雾起\r\n　　港口起雾了。\r\n　　灯塔亮了。\r\n"), "书.txt");
    if ("error" in read) throw new Error(read.error);
    expect(splitChapters(read.parts.join(""), byDefault)[0].content).toBe("　　港口起雾了。\r\n　　灯塔亮了。");
  });

  it.each(["他说第一百零一章很好", "第十二", "第X章", "第 一章", "Chapter 1"])("%s is not a heading", (line) => {
    expect(byDefault.test(line)).toBe(false);
  });
});

describe("splitting a text read in parts", () => {
  const text = "序\r\n" + HEADINGS.map((h, i) => h + "\r\n正文" + i + "\n\n第二行" + "字".repeat(i * 7)).join("\n") + "\n";
  // Cut at every 5th, 13th or 61st character: headings, line ends and CR LF pairs fall across parts.
  const cut = (every: number) => Array.from({ length: Math.ceil(text.length / every) }, (_, i) => text.slice(i * every, (i + 1) * every));

  it.each([1, 5, 13, 61])("parts of %i characters give the chapters of the whole text", async (every) => {
    expect(await splitChaptersInSlices([...cut(every), ""], byDefault)).toEqual(splitChapters(text, byDefault));
  });

  it.each<[string, string[]]>([
    ["no heading, no line end", ["甲", "乙", ""]],
    ["a heading as the last line", ["正文\n第一", "章"]],
    ["a blank line before the first heading", ["\n", "第一章\n文"]],
    ["empty", [""]],
  ])("%s", async (_name, parts) => {
    expect(await splitChaptersInSlices(parts, byDefault)).toEqual(splitChapters(parts.join(""), byDefault));
  });

  it("stops with nothing once a newer split takes its place", async () => {
    expect(await splitChaptersInSlices(cut(13), byDefault, () => false)).toBeNull();
  });
});

describe("decoding a file", () => {
  const textOf = async (bytes: Uint8Array) => {
    const read = await decodeFileBytes(bytes, "a.txt");
    return "error" in read ? read.error : read.parts.join("");
  };
  const utf8 = (text: string) => [...new TextEncoder().encode(text)];
  it.each<[string, number[], string]>([
    ["UTF-8", utf8("第一章"), "第一章"],
    ["UTF-8 with a byte-order mark", [0xef, 0xbb, 0xbf, ...utf8("第一章")], "第一章"],
    ["GB18030", [0xb5, 0xda, 0xd2, 0xbb, 0xd5, 0xc2, 0x0a, 0x61], "第一章\na"],
    ["UTF-16 LE", [0xff, 0xfe, 0x2c, 0x7b, 0x00, 0x4e, 0x0a, 0x00], "第一\n"],
    ["UTF-16 BE", [0xfe, 0xff, 0x7b, 0x2c, 0x4e, 0x00], "第一"],
  ])("%s is read", async (_name, bytes, text) => {
    expect(await textOf(new Uint8Array(bytes))).toBe(text);
  });

  it.each<[string, number[]]>([
    ["UTF-16 LE without a byte-order mark", [0x2c, 0x7b, 0x00, 0x4e, 0x0a, 0x00]],
    ["an executable's header", [0x7f, 0x45, 0x4c, 0x46, 0x02, 0x01, 0x01, 0x00, 0x00, 0x00]],
    ["text with one NUL", [...utf8("第一章"), 0x00, ...utf8("正文")]],
    ["UTF-16 with a byte-order mark holding a NUL", [0xff, 0xfe, 0x2c, 0x7b, 0x00, 0x00]],
    ["neither UTF-8 nor GB18030", [0x61, 0xff, 0xff, 0xff]],
  ])("%s is refused", async (_name, bytes) => {
    expect(await decodeFileBytes(new Uint8Array(bytes), "坏.txt")).toEqual({ error: notTextMessage("坏.txt") });
  });

  it("reads a file larger than one slice, with a character split across slices", async () => {
    // 1 MiB slices: a character straddles every boundary.
    const text = "a" + "字".repeat(1 << 20);
    expect(await textOf(new TextEncoder().encode(text))).toBe(text);
    expect(await textOf(gb18030(text))).toBe(text);
    // A NUL far into a large file is found too.
    const late = new TextEncoder().encode(text + "\0");
    expect(await decodeFileBytes(late, "a.txt")).toEqual({ error: notTextMessage("a.txt") });
  });
});
