import { describe, expect, it } from "vitest";
import { demoProject } from "./projects";
import type { BinderItem, ProjectState, StoryEntity } from "./records";
import { countWords } from "./words";
import { boardItems, filteredBinder, filteredEntities, itemWordCounts } from "./derived";
import { localSearch } from "./localSearch";

const item = (id: string, type: BinderItem["type"], parentId: string | null, sortOrder = 1): BinderItem => ({
  ...demoProject.binder[0],
  id,
  type,
  parentId,
  sortOrder,
  title: id,
  synopsis: "",
});

function project(binder: BinderItem[], texts: Record<string, string>): ProjectState {
  const documents = Object.entries(texts).map(([binderItemId, content]) => ({
    ...demoProject.documents[0],
    id: "doc-" + binderItemId,
    binderItemId,
    content,
  }));
  return { ...demoProject, binder, documents, storyEntities: [] };
}

describe("item word counts", () => {
  it("chapters count their text, others add up their children; a unit's own text counts nothing", () => {
    const p = project(
      [item("v", "volume", null), item("u", "scene", "v"), item("c1", "chapter", "u"), item("c2", "chapter", "u"), item("n", "note", null)],
      { u: "单元自己的字", c1: "一二三", c2: "four five", n: "笔记" },
    );
    expect(itemWordCounts(p, (d) => countWords(d.content))).toEqual({ v: 5, u: 5, c1: 3, c2: 2, n: 0 });
  });

  it("terminates on a parent cycle", () => {
    const p = project([item("a", "scene", "b"), item("b", "scene", "a"), item("c", "chapter", "a")], { c: "字" });
    const counts = itemWordCounts(p, (d) => countWords(d.content));
    expect(counts.c).toBe(1);
    expect(Number.isFinite(counts.a) && Number.isFinite(counts.b)).toBe(true);
  });
});

describe("filters", () => {
  it("the binder filter keeps matching items and their direct parents only", () => {
    const p = project([item("v", "volume", null), item("u", "scene", "v"), item("c", "chapter", "u")], { c: "Rain at night" });
    expect(filteredBinder(p, "  RAIN ").map((i) => i.id)).toEqual(["u", "c"]);
    expect(filteredBinder(p, "   ")).toBe(p.binder);
  });

  it("board items at the root: units before chapters, each by sortOrder", () => {
    const p = project([item("c2", "chapter", null, 2), item("v", "volume", null, 0), item("u", "scene", null, 1), item("c1", "chapter", null, 1)], {});
    expect(boardItems(p).map((i) => i.id)).toEqual(["u", "c1", "c2"]);
  });

  it("the entity filter reads name, aliases, description and five fields only", () => {
    const entities: StoryEntity[] = [
      { ...demoProject.storyEntities[0], id: "e1", fields: { secret: "钥匙在井里" } },
      { ...demoProject.storyEntities[0], id: "e2", fields: { weapon: "钥匙" } },
    ];
    expect(filteredEntities({ ...demoProject, storyEntities: entities }, "钥匙").map((e) => e.id)).toEqual(["e1"]);
  });
});

describe("entity filter fields", () => {
  const base = { ...demoProject.storyEntities[0], name: "甲", aliases: [], description: "", fields: {} } as StoryEntity;
  // [what, entity changes, search text, listed]
  const cases: [string, Partial<Record<keyof StoryEntity, unknown>>, string, boolean][] = [
    ["name, any case", { name: "Lin Zhao" }, "  lin ", true],
    ["an alias", { aliases: ["阿照"] }, "阿照", true],
    ["aliases joined with spaces", { aliases: ["阿", "照"] }, "阿 照", true],
    ["description", { description: "守井人" }, "守井", true],
    ["role", { fields: { role: "反派" } }, "反派", true],
    ["motivation", { fields: { motivation: "复仇" } }, "复仇", true],
    ["firstAppearance", { fields: { firstAppearance: "第三章" } }, "第三章", true],
    ["notes", { fields: { notes: "伏笔" } }, "伏笔", true],
    ["goal is not searched", { fields: { goal: "找到钥匙" } }, "钥匙", false],
    ["age is not searched", { fields: { age: "十七" } }, "十七", false],
    ["region is not searched", { fields: { region: "北境" } }, "北境", false],
    ["empty parts add no spaces", { name: "甲", description: "乙" }, "甲 乙", true],
    ["aliases stored as a string are not searched letter by letter", { aliases: "阿照" }, "阿", false],
    ["fields stored as null", { fields: null, aliases: null }, "甲", true],
    ["a field that is not text", { fields: { role: 7 } }, "7", false],
  ];
  it.each(cases)("%s", (_what, changes, query, listed) => {
    const entity = { ...base, ...changes } as StoryEntity;
    expect(filteredEntities({ ...demoProject, storyEntities: [entity] }, query)).toHaveLength(listed ? 1 : 0);
  });

  it("a blank search text lists the whole list", () => {
    const entities = [base, { ...base, id: "x" }];
    expect(filteredEntities({ ...demoProject, storyEntities: entities }, "   ")).toBe(entities);
  });
});

describe("local search", () => {
  it("items first, then entities, with a 15-character excerpt around the first match", () => {
    const text = "0123456789abcdefghij目标klmnopqrstuvwxyz";
    const p = {
      ...project([item("c", "chapter", null)], { c: text }),
      storyEntities: [{ ...demoProject.storyEntities[0], id: "e", name: "目标人物", aliases: [], fields: {} }],
    };
    const hits = localSearch(p, "目标");
    expect(hits.map((h) => [h.itemId, h.type])).toEqual([["c", "chapter"], ["e", "character"]]);
    // Title "c", a blank, synopsis "", a blank, then the text.
    const joined = "c  " + text;
    const at = joined.indexOf("目标");
    expect(hits[0].preview).toBe(joined.slice(at - 15, at).concat("===目标===", joined.slice(at + 2, at + 17)));
  });

  it("takes pattern characters literally and marks every occurrence regardless of case", () => {
    const p = project([item("c", "chapter", null)], { c: "f(x) and F(X) again" });
    expect(localSearch(p, "f(x")[0].preview).toBe("c  ===f(x===) and ===F(X===) agai");
    expect(localSearch(p, "   ")).toEqual([]);
  });
});

describe("local search on the writer's text", () => {
  // One indented paragraph holding &, <, *, = and a comment, as today's form
  // writes it, and the same text as the earlier form wrote it.
  const today = '　　他在AT&T上班，1=1，a&#42;b，<comment value="注">&lt;注&gt;</comment>。';
  const earlier = "&#12288;&#12288;他在AT&amp;T上班，1&#61;1，a&#42;b，&lt;注&gt;。";
  // [query, the text around the match as the preview shows it, or null when nothing is found]
  const cases: [string, string | null][] = [
    ["AT&T", "c  　　他在===AT&T===上班，1=1，a*b，<注>。"],
    ["1=1", "c  　　他在AT&T上班，===1=1===，a*b，<注>。"],
    ["a*b", "　　他在AT&T上班，1=1，===a*b===，<注>。"],
    ["<注>", "AT&T上班，1=1，a*b，===<注>===。"],
    ["amp", null],
    ["12288", null],
    ["42", null],
    ["comment", null],
  ];
  it.each(cases)("%s", (query, preview) => {
    for (const stored of [today, earlier]) {
      const hits = localSearch(project([item("c", "chapter", null)], { c: stored }), query);
      expect(hits.map((h) => h.preview)).toEqual(preview === null ? [] : [preview]);
    }
  });
});
