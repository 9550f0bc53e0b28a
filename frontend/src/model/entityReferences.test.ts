import { describe, expect, it } from "vitest";
import { countEntityTags, countOccurrences, entityNames, ReferenceCounter } from "./entityReferences";
import { storedTextWithoutTags } from "./storedText";
import type { BinderItem, DocumentRecord, StoryEntity } from "./records";

const item = (id: string, title: string, status = "draft") => ({ id, title, status }) as BinderItem;
const doc = (id: string, binderItemId: string, content: string) => ({ id, binderItemId, content }) as DocumentRecord;
const entity = (name: string, aliases: unknown = [], id = "e1") =>
  ({ id, name, aliases }) as unknown as Pick<StoryEntity, "id" | "name" | "aliases">;
const tag = (id: string, text: string, quote = '"') => `<entity id=${quote}${id}${quote} type="character">${text}</entity>`;

describe("countOccurrences", () => {
  // [what, text, name, count]
  const cases: [string, string, string, number][] = [
    ["single character name", "林动说，林家的人来了。", "林", 2],
    ["two-character name inside a longer text", "林动说，林家的人来了。", "林动", 1],
    ["non-overlapping", "aaaa", "aa", 2],
    ["non-overlapping with a repeated pattern", "哈哈哈", "哈哈", 1],
    ["letter case respected", "Lin met lin", "LIN", 0],
    ["exact case", "Lin met lin", "Lin", 1],
    ["empty name never counts", "任何文字", "", 0],
    ["pattern characters are literal", "a.b a*b", ".", 1],
  ];
  it.each(cases)("%s", (_what, text, name, count) => {
    expect(countOccurrences(text, name)).toBe(count);
  });
});

describe("countEntityTags", () => {
  // [what, stored text, count for e1]
  const cases: [string, string, number][] = [
    ["double quotes", tag("e1", "林") + tag("e1", "他"), 2],
    ["single quotes", tag("e1", "林", "'"), 1],
    ["another entity's id", tag("e2", "林") + tag("e10", "林"), 0],
    ["id escaped in the attribute", tag("e&amp;1", "林"), 0],
    ["the writer's own text that looks like a tag", '&lt;entity id="e1"&gt;', 0],
    ["closing tags and other tags", '<comment value="x">e1</comment></entity>', 0],
    ["attribute order does not matter", `<entity type="term" id='e1'>林</entity>`, 1],
  ];
  it.each(cases)("%s", (_what, stored, count) => {
    expect(countEntityTags(stored, "e1")).toBe(count);
  });
  it("decodes the stored id before comparing", () => {
    expect(countEntityTags(tag("a&amp;b", "x"), "a&b")).toBe(1);
  });
});

describe("entityNames", () => {
  // [what, name, aliases, names]
  const cases: [string, string, unknown, string[]][] = [
    ["name then aliases, trimmed", " 林 ", ["林动 ", "  "], ["林", "林动"]],
    ["blank name left out", "   ", ["小林"], ["小林"]],
    ["aliases stored as null", "林", null, ["林"]],
    ["aliases stored as one string are not split into characters", "林", "林动", ["林"]],
    ["non-text aliases skipped", "林", [3, null, "阿林"], ["林", "阿林"]],
  ];
  it.each(cases)("%s", (_what, name, aliases, names) => {
    expect(entityNames(entity(name, aliases))).toEqual(names);
  });
});

describe("ReferenceCounter.summary", () => {
  const binder = [item("c1", "第一章"), item("c2", "", ""), item("c3", "第三章", "done")];

  it("counts every name and every tag, per chapter in document order", () => {
    const docs = [
      doc("d1", "c1", "林动来了。"),
      doc("d2", "c2", tag("e1", "他") + tag("e1", "他") + tag("e1", "他") + tag("e2", "林")),
      doc("d3", "c3", "**林**与林动"),
    ];
    const summary = new ReferenceCounter().summary(entity("林", ["林动"]), docs, binder);
    expect(summary).toEqual({
      totalMentions: 2 + 1 + 3,
      totalTagged: 3,
      occurrences: [
        { id: "c1", title: "第一章", textCount: 2, taggedCount: 0, status: "draft" },
        { id: "c2", title: "无标题章节", textCount: 1, taggedCount: 3, status: "draft" },
        { id: "c3", title: "第三章", textCount: 3, taggedCount: 0, status: "done" },
      ],
    });
  });

  it("leaves out chapters without references, empty documents and documents without a binder item", () => {
    const docs = [doc("d1", "c1", "无关"), doc("d2", "c2", ""), doc("d9", "gone", "林")];
    expect(new ReferenceCounter().summary(entity("林"), docs, binder)).toEqual({
      totalMentions: 0,
      totalTagged: 0,
      occurrences: [],
    });
  });

  it("counts nothing for an entity without names", () => {
    const docs = [doc("d1", "c1", "   林 " + tag("e1", "x"))];
    expect(new ReferenceCounter().summary(entity("  ", ["", " "]), docs, binder).occurrences).toEqual([]);
  });

  it("reads a typed < and & as text, never as a tag", () => {
    const docs = [doc("d1", "c1", "a&lt;林&gt;b &amp;林")];
    expect(new ReferenceCounter().summary(entity("林"), docs, binder).totalMentions).toBe(2);
    expect(new ReferenceCounter().summary(entity("<林>"), docs, binder).totalMentions).toBe(1);
  });

  it("strips a text once and recounts only what changed", () => {
    let strips = 0;
    const counter = new ReferenceCounter((stored) => {
      strips++;
      return storedTextWithoutTags(stored);
    });
    const docs = [doc("d1", "c1", "林"), doc("d2", "c3", "林林")];
    counter.summary(entity("林"), docs, binder);
    counter.summary({ ...entity("林"), description: "新描述" } as StoryEntity, docs, binder);
    expect(strips).toBe(2);
    const edited = [docs[0], doc("d2", "c3", "林林林")];
    expect(counter.summary(entity("林"), edited, binder).totalMentions).toBe(4);
    expect(strips).toBe(3);
    // A new alias counts again on the texts already stripped.
    expect(counter.summary(entity("林", ["林林"]), edited, binder).totalMentions).toBe(4 + 1);
    expect(strips).toBe(3);
  });
});

describe("ReferenceCounter.renameImpact", () => {
  const binder = [item("c1", "第一章"), item("c2", "")];
  const docs = [
    doc("d1", "c1", "甲走了。"),
    doc("d2", "c2", "甲"),
    doc("d3", "gone", "又见甲"),
    doc("d4", "c1", tag("e1", "乙") + "<甲>"),
  ];
  // [what, old name, chapters]
  const cases: [string, string, { id: string; title: string }[]][] = [
    [
      "every chapter holding the old name; a missing item titled 未命名章节",
      "甲",
      [
        { id: "c1", title: "第一章" },
        { id: "c2", title: "" },
        { id: "gone", title: "未命名章节" },
      ],
    ],
    ["an old name only inside tags is not found", "entity", []],
    ["an old name of spaces finds nothing", "   ", []],
    ["trimmed before searching", " 甲走 ", [{ id: "c1", title: "第一章" }]],
    ["letter case respected", "Jia", []],
  ];
  it.each(cases)("%s", (_what, oldName, chapters) => {
    expect(new ReferenceCounter().renameImpact(oldName, docs, binder)).toEqual(chapters);
  });
});
