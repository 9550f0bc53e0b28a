import { describe, expect, it } from "vitest";
import { binderItem, T0 } from "../../model/binderFixtures";
import type { BinderItem, DocumentRecord } from "../../model/records";
import {
  binderWalk,
  compileBook,
  eligibleEntries,
  entriesInRange,
  fixedTextMap,
  previewText,
  EMPTY_PREVIEW,
  type ExportFilters,
  type LayoutOptions,
} from "./compile";

const doc = (itemId: string, content: string): DocumentRecord => ({
  id: "d-" + itemId,
  binderItemId: itemId,
  content,
  storagePath: "",
  format: "markdown",
  contentHash: "",
  updatedAt: T0,
});

// v1 (volume) > c1, s1 (scene, empty), n1 (note); v2 > c2 (not in compile), c3 (done)
const binder: BinderItem[] = [
  binderItem("v2", "volume", null, 2),
  binderItem("c3", "chapter", "v2", 2, { status: "done" }),
  binderItem("v1", "volume", null, 1),
  binderItem("n1", "note", "v1", 3),
  binderItem("s1", "scene", "v1", 2),
  binderItem("c1", "chapter", "v1", 1),
  binderItem("c2", "chapter", "v2", 1, { includeInCompile: false }),
  binderItem("c0", "chapter", "v1", 0),
];
const documents = [
  doc("c1", "第一段,正文.\n\n第二段"),
  doc("s1", "  <del>删掉</del>  "),
  doc("n1", "笔记"),
  doc("c2", "二"),
  doc("c3", "三"),
];
const on: ExportFilters = { excludeNotes: true, onlyIncluded: true, onlyDone: false };
const ids = (list: { item: BinderItem }[]) => list.map((e) => e.item.id);

describe("eligible items", () => {
  it.each<[string, ExportFilters, string[]]>([
    ["defaults", on, ["c1", "c3"]],
    ["notes included, numbered in binder order", { ...on, excludeNotes: false }, ["c1", "n1", "c3"]],
    ["every item with a document", { excludeNotes: false, onlyIncluded: false, onlyDone: false }, ["c1", "n1", "c2", "c3"]],
    ["finished only", { ...on, onlyDone: true }, ["c3"]],
  ])("%s", (_name, filters, expected) => {
    expect(ids(eligibleEntries(binder, documents, filters))).toEqual(expected);
  });

  it("walks items whose parent is missing or that sit on a cycle, each once", () => {
    const tangled = [
      binderItem("a", "chapter", null, 1),
      binderItem("orphan", "chapter", "gone", 2),
      binderItem("x", "chapter", "y", 3),
      binderItem("y", "chapter", "x", 4),
    ];
    expect(ids(binderWalk(tangled).map((item) => ({ item })))).toEqual(["a", "orphan", "x", "y"]);
  });
});

describe("export range", () => {
  const eligible = eligibleEntries(binder, documents, { excludeNotes: false, onlyIncluded: false, onlyDone: false });
  it.each<[string, string, string, string[]]>([
    ["all", "", "", ["c1", "n1", "c2", "c3"]],
    ["range", "n1", "c2", ["n1", "c2"]],
    ["range", "c3", "c3", ["c3"]],
    ["range", "c3", "c1", ["c1", "n1", "c2", "c3"]],
    ["range", "s1", "c3", ["c1", "n1", "c2", "c3"]],
  ])("%s %s..%s", (mode, start, end, expected) => {
    expect(ids(entriesInRange(eligible, { mode: mode as "all" | "range", start, end }))).toEqual(expected);
  });
});

describe("compiled text", () => {
  const layout: LayoutOptions = { paragraphIndent: true, blankLinesRule: "single", autoFixPunct: true, headingStyle: "num_title" };
  const entries = eligibleEntries(binder, documents, on);

  it("numbers from 1 at the range start and joins chapters by the blank-line rule", () => {
    const range = entriesInRange(entries, { mode: "range", start: "c3", end: "c3" });
    expect(compileBook(range, layout, new Map())).toBe("第1章 c3\n\n\u3000\u3000三");
    expect(compileBook(entries, layout, new Map())).toBe(
      "第1章 c1\n\n\u3000\u3000第一段，正文。\n\n\u3000\u3000第二段\n\n\n第2章 c3\n\n\u3000\u3000三",
    );
    expect(compileBook(entries, { ...layout, blankLinesRule: "double", headingStyle: "markdown", paragraphIndent: false }, new Map())).toBe(
      "# 第1章 c1\n\n第一段，正文。\n\n\n第二段\n\n\n\n# 第2章 c3\n\n三",
    );
  });

  it("keeps the writer's characters and Markdown markers; the map overrides an item's text", () => {
    const own = [{ item: binderItem("k", "chapter", null), doc: doc("k", "**粗** x&lt;y 而且 y&gt;z &#42;\n\n# 小节") }];
    const plain = { ...layout, autoFixPunct: false, paragraphIndent: false, headingStyle: "just_title" as const };
    expect(compileBook(own, plain, new Map())).toBe("k\n\n**粗** x<y 而且 y>z *\n\n# 小节");
    expect(compileBook(own, plain, new Map([["k", "替换"]]))).toBe("k\n\n替换");
  });

  it("a chapter with an empty text gives its heading alone", () => {
    const empty = [{ item: binderItem("e", "chapter", null), doc: doc("e", "") }];
    expect(compileBook(empty, layout, new Map())).toBe("第1章 e\n\n");
  });

  it("one-click fix maps every item of the range to its fixed text", () => {
    expect([...fixedTextMap(entries)]).toEqual([
      ["c1", "第一段，正文。\n\n第二段"],
      ["c3", "三"],
    ]);
  });

  it("previews the first chapter, cut at 1000 characters", () => {
    expect(previewText([], layout, new Map())).toBe(EMPTY_PREVIEW);
    const long = [{ item: binderItem("L", "chapter", null), doc: doc("L", "字".repeat(1200)) }];
    const preview = previewText(long, { ...layout, paragraphIndent: false }, new Map());
    expect(preview).toBe("第1章 L\n\n" + "字".repeat(1000) + "\n\n... (后文已略去预览) ...");
  });
});
