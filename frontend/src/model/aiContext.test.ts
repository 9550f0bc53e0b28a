import { describe, expect, it } from "vitest";
import { PRIVACY_PLACEHOLDER, buildAiContext, chaptersInReadingOrder, fitSummaries, type AiContextInput } from "./aiContext";
import { binderItem, T0 } from "./binderFixtures";
import type { BinderItem, StoryEntity } from "./records";

function entity(id: string, type: StoryEntity["type"], name: string, aliases: string[] = []): StoryEntity {
  return { id, type, name, aliases, description: "", fields: {}, projectId: "p", createdAt: T0, updatedAt: T0 };
}

const chapter = (id: string, sortOrder: number, synopsis: string, parentId: string | null = null) =>
  binderItem(id, "chapter", parentId, sortOrder, { synopsis, title: id.toUpperCase() });

function input(item: BinderItem, binder: BinderItem[], extra: Partial<AiContextInput> = {}): AiContextInput {
  return { item, content: "", selectedText: "", entities: [], binder, allowSendBody: true, ...extra };
}

describe("earlier chapters", () => {
  it("follow the outline's reading order, not sort orders across the book", () => {
    // Two units, each numbering its chapters from 1: a sort across the
    // book would put u2's first chapter before u1's second.
    const binder = [
      binderItem("u1", "volume", null, 1),
      binderItem("u2", "volume", null, 2),
      chapter("a", 1, "甲", "u1"),
      chapter("b", 2, "乙", "u1"),
      chapter("c", 1, "丙", "u2"),
      chapter("d", 2, "", "u2"),
    ];
    expect(chaptersInReadingOrder(binder).map((c) => c.id)).toEqual(["a", "b", "c", "d"]);
    const ctx = buildAiContext(input(binder[5], binder));
    expect(ctx.previousSummaries).toBe("📖 《A》：甲\n📖 《B》：乙\n📖 《C》：丙");
  });

  it("is empty for the first chapter and for an item that is not a chapter", () => {
    const binder = [chapter("a", 1, "甲"), binderItem("n", "note", null, 2)];
    expect(buildAiContext(input(binder[0], binder)).previousSummaries).toBe("");
    expect(buildAiContext(input(binder[1], binder)).previousSummaries).toBe("");
  });
});

describe("the 12,000-unit budget", () => {
  // Each earlier synopsis is 3,000 units; the chapter's text varies.
  const syn = (ch: string) => ch.repeat(3000);
  const note = (n: number) => "\n*(前情提要已基于 Token 预算做了自动裁剪，仅保留了最近 " + n + " 章)*";
  const line = (id: string, ch: string) => "📖 《" + id.toUpperCase() + "》：" + syn(ch);

  it.each([
    { earlier: 1, body: 11000, expected: line("e1", "一") },
    { earlier: 2, body: 1000, expected: line("e1", "一") + "\n" + line("e2", "二") },
    { earlier: 2, body: 7000, expected: line("e2", "二") + note(1) },
    { earlier: 3, body: 2000, expected: [line("e1", "一"), line("e2", "二"), line("e3", "三")].join("\n") },
    { earlier: 3, body: 4000, expected: line("e2", "二") + "\n" + line("e3", "三") + note(2) },
    { earlier: 3, body: 7000, expected: line("e3", "三") + note(1) },
    { earlier: 3, body: 20000, expected: line("e3", "三") + note(1) },
  ])("$earlier earlier chapter(s) beside $body units of text", ({ earlier, body, expected }) => {
    const chars = ["一", "二", "三"];
    const binder = [...chars.slice(0, earlier).map((ch, i) => chapter("e" + (i + 1), i + 1, syn(ch))), chapter("now", 9, "")];
    const ctx = buildAiContext(input(binder[binder.length - 1], binder, { content: "字".repeat(body) }));
    expect(ctx.previousSummaries).toBe(expected);
    expect(ctx.currentDocument.length).toBe(body);
  });

  it("counts the note in each candidate's length", () => {
    const lines = ["a".repeat(100), "b".repeat(100), "c".repeat(100)];
    const kept2 = "b".repeat(100) + "\n" + "c".repeat(100) + note(2);
    // Exactly enough for the two newest with their note, one unit short of it.
    expect(fitSummaries(lines, 100, 100 + kept2.length)).toBe(kept2);
    expect(fitSummaries(lines, 101, 100 + kept2.length)).toBe("c".repeat(100) + note(1));
  });
});

describe("relevance and the withheld body", () => {
  const lin = entity("c1", "character", "林昭", ["  ", "阿昭"]);
  const city = entity("l1", "location", "雾城");
  const guild = entity("o1", "organization", "夜巡司");
  const blank = entity("c2", "character", "  ", ["", " "]);
  const pov = entity("c3", "character", "无名氏");
  const item = chapter("x", 1, "夜巡司出动", null);
  item.metadataJson = JSON.stringify({ povCharacter: "c3", location: "nowhere" });

  it("relates by name, trimmed alias or scene link, and keeps the text out when withheld", () => {
    const ctx = buildAiContext(
      input(item, [item], {
        content: "<p>阿昭走进<strong>雾城</strong>。&lt;旧事&gt;</p>",
        entities: [lin, city, guild, blank, pov],
        allowSendBody: false,
      }),
    );
    expect(ctx.currentDocument).toBe(PRIVACY_PLACEHOLDER);
    expect(ctx.relatedCharacters.map((e) => e.id)).toEqual(["c1", "c3"]);
    expect(ctx.relatedLocations.map((e) => e.id)).toEqual(["l1"]);
    expect(ctx.relatedTerms.map((e) => e.id)).toEqual(["o1"]);
  });

  it("sends the writer's text: tags removed, escaped characters decoded", () => {
    const ctx = buildAiContext(input(item, [item], { content: "<p>阿昭&lt;旧事&gt; &amp; 雾</p>" }));
    expect(ctx.currentDocument).toBe("阿昭<旧事> & 雾");
  });

  it("loses only the scene links when the metadata cannot be read", () => {
    const broken = { ...item, metadataJson: "{not json" };
    const ctx = buildAiContext(input(broken, [broken], { entities: [pov, guild] }));
    expect(ctx.relatedCharacters).toEqual([]);
    expect(ctx.relatedTerms.map((e) => e.id)).toEqual(["o1"]);
    expect(ctx.currentSynopsis).toBe("夜巡司出动");
  });
});
