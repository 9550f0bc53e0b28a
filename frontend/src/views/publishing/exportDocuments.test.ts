import { describe, expect, it } from "vitest";
import { binderItem, T0 } from "../../model/binderFixtures";
import { compileBook, type HeadingStyle } from "./compile";
import {
  epubText,
  exportBaseName,
  printDocument,
  wordDocument,
  type PrintOptions,
} from "./exportDocuments";

const entry = (id: string, title: string, content: string) => ({
  item: { ...binderItem(id, "chapter", null), title },
  doc: { id: "d" + id, binderItemId: id, content, storagePath: "", format: "markdown" as const, contentHash: "", updatedAt: T0 },
});
// The title as the stored text holds it: the writer's `&` and `<` escaped.
const stored = (text: string) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;");
const stats = { cjkCount: 10, jinjiangCount: 12, qidianCount: 13 };

function printed(over: Partial<PrintOptions>): Document {
  const html = printDocument({
    book: { title: "书", author: "" },
    stats,
    entries: [],
    autoFix: false,
    paragraphIndent: true,
    fixed: new Map(),
    date: "2026/12/17",
    ...over,
  });
  return new DOMParser().parseFromString(html, "text/html");
}

describe("print document", () => {
  it.each([
    ["<script>alert(1)</script>"],
    [`"><img src=x onerror=alert(1)>`],
    ["AT&amp;T 'q'"],
  ])("shows the title %j as text and runs nothing", (title) => {
    const page = printed({
      book: { title, author: title },
      entries: [entry("a", title, `${stored(title)}\n\n# ${stored(title)}`)],
    });
    expect(page.title).toBe(`《${title}》稿件导出`);
    expect(page.querySelector("h1")!.textContent).toBe(`《${title}》`);
    expect(page.querySelector("h2")!.textContent).toBe(`第1章 ${title}`);
    expect(page.querySelector(".chapter p")!.textContent).toBe(title);
    expect(page.querySelector("h3")!.textContent).toBe(title.trim());
    expect(page.querySelectorAll("script, img")).toHaveLength(0);
  });

  it("writes the title page, numbered chapters and styled paragraphs", () => {
    const page = printed({
      entries: [entry("a", "起", "一行\n\n\n二行"), entry("b", "承", "三行")],
    });
    expect(page.querySelector("h1 + p")!.textContent).toBe("作者：佚名");
    expect(page.body.textContent).toContain("平台统计总计：12 字 (晋江)起点统计字数：13 字导出时间：2026/12/17");
    expect([...page.querySelectorAll("h2")].map((h) => h.textContent)).toEqual(["第1章 起", "第2章 承"]);
    expect([...page.querySelectorAll(".chapter p")].map((p) => p.textContent)).toEqual(["一行", "二行", "三行"]);
    expect(page.querySelector(".chapter p")!.getAttribute("style")).toBe(
      "line-height: 2.0; font-size: 16px; margin: 1.2em 0; color: #23201c; text-indent: 2em;",
    );
    const flat = printed({ entries: [entry("a", "起", "一行")], paragraphIndent: false });
    expect(flat.querySelector(".chapter p")!.getAttribute("style")).toBe(
      "line-height: 2.0; font-size: 16px; margin: 1.2em 0; color: #23201c;",
    );
  });
});

describe("word document", () => {
  it("wraps the print document with the office namespaces and an escaped title", () => {
    const doc = wordDocument({ title: "a<b", author: "" }, "<p>x</p>");
    expect(doc).toContain('xmlns:o="urn:schemas-microsoft-com:office:office"');
    expect(doc).toContain('xmlns:w="urn:schemas-microsoft-com:office:word"');
    expect(doc).toContain('xmlns="http://www.w3.org/TR/REC-html40"');
    expect(doc).toContain('<head><meta charset="utf-8"><title>a&lt;b</title></head>');
    expect(doc).toContain("<body><p>x</p></body>");
  });
});

describe("e-book text", () => {
  it("lays out the header lines, the compiled text and a last line of spaces", () => {
    const text = epubText({ title: "a<b", author: "" }, stats, "第1章 起\n\n正文", "2026-12-17 13:00:00");
    expect(text.split("\n")).toEqual([
      "",
      "=== EPUB 电子书编译容器模板 ===",
      "书籍名称: 《a<b》",
      "作者名称: 佚名",
      "自出版总字数: 12 字",
      "编译引擎: Quillora RiziRuvuvar v1.0",
      "编译时间: 2026-12-17 13:00:00",
      "",
      "-".repeat(51),
      "【EPUB 内置稿件汇编正文】:",
      "第1章 起",
      "",
      "正文",
      "        ",
    ]);
  });
});

describe("file names", () => {
  it.each([
    ["雾港", "all", "雾港-全本"],
    ["雾港", "range", "雾港-选段"],
    ["卷一: 开始?", "all", "卷一_ 开始_-全本"],
    ["...", "range", "未命名作品-选段"],
  ] as const)("%j %s", (title, mode, base) => {
    expect(exportBaseName(title, mode)).toBe(base);
  });
});

describe("chapter headings in every format", () => {
  // A title with a chapter heading of its own keeps it; any other title gets
  // the number of its place in the export.
  const titles: [string, string][] = [
    ["雾起", "第2章 雾起"],
    ["第一百零一章 夜航", "第一百零一章 夜航"],
    ["第1章 光文", "第1章 光文"],
    ["第１２回 潮声", "第１２回 潮声"],
    ["第贰拾叁卷", "第贰拾叁卷"],
    ["他说第一章", "第2章 他说第一章"],
    ["第X章 伪", "第2章 第X章 伪"],
  ];
  const layout = (headingStyle: HeadingStyle) => ({
    paragraphIndent: false,
    blankLinesRule: "single" as const,
    autoFixPunct: false,
    headingStyle,
  });
  const book = (title: string) => [entry("a", "序", "甲"), entry("b", title, "乙")];
  const secondHeading = (compiled: string) => compiled.split("\n\n\n")[1].split("\n")[0];

  it.each(titles)("%s", (title, heading) => {
    const entries = book(title);
    const txt = compileBook(entries, layout("num_title"), new Map());
    expect(secondHeading(txt)).toBe(heading);
    expect(secondHeading(compileBook(entries, layout("markdown"), new Map()))).toBe("# " + heading);
    expect(secondHeading(compileBook(entries, layout("just_title"), new Map()))).toBe(title);
    const print = printed({ entries });
    expect([...print.querySelectorAll("h2")].map((h) => h.textContent)).toEqual(["第1章 序", heading]);
    const word = new DOMParser().parseFromString(wordDocument({ title: "书", author: "" }, print.documentElement.outerHTML), "text/html");
    expect(word.querySelectorAll("h2")[1].textContent).toBe(heading);
    const epub = epubText({ title: "书", author: "" }, stats, txt, "2026-12-18 04:03:56");
    expect(epub.split("\n")).toContain(heading);
    expect(epub).not.toContain("第2章 " + heading);
  });
});
