import { describe, expect, it } from "vitest";
import { binderItem, projectOf, T0 } from "./binderFixtures";
import { setItemText } from "./projectEdits";
import { itemWordCounts, totalWords } from "./derived";
import { DocumentWordCounts, wordsOf } from "./documentWords";
import type { DocumentRecord } from "./records";

const doc = (binderItemId: string, content: string): DocumentRecord => ({
  id: "doc-" + binderItemId,
  binderItemId,
  content,
  storagePath: "",
  format: "markdown",
  contentHash: "",
  updatedAt: T0,
});

// A volume with one unit of three chapters, and a note.
const book = projectOf(
  [
    binderItem("v", "volume", null),
    binderItem("u", "scene", "v"),
    binderItem("c1", "chapter", "u", 1),
    binderItem("c2", "chapter", "u", 2),
    binderItem("c3", "chapter", "u", 3),
    binderItem("n", "note", null, 2),
  ],
  [doc("c1", "一二三"), doc("c2", "**四五** six"), doc("c3", "<comment value=\"注\">七</comment>"), doc("n", "笔记")],
);

/** A cache whose counting records every text it counts. */
function countingCache() {
  const counted: string[] = [];
  const words = new DocumentWordCounts((text) => {
    counted.push(text);
    return wordsOf(text);
  });
  return { words, counted };
}

describe("word counts kept per document", () => {
  it("a keystroke recounts only the edited chapter; totals, parents and today's count follow", () => {
    const { words, counted } = countingCache();
    expect(itemWordCounts(book, words.of)).toEqual({ v: 7, u: 7, c1: 3, c2: 3, c3: 1, n: 0 });
    expect(totalWords(book, words.of)).toBe(9);
    expect(counted).toHaveLength(4);

    counted.length = 0;
    const now = new Date(2026, 2, 1, 12);
    const typed = setItemText(book, "c2", "**四五** six 八", now, words.of);
    expect(itemWordCounts(typed, words.of)).toEqual({ v: 8, u: 8, c1: 3, c2: 4, c3: 1, n: 0 });
    expect(totalWords(typed, words.of)).toBe(10);
    expect(typed.dailyWordCounts).toEqual({ "2026-03-01": 1 });
    // The new text was counted once, while the edit was applied; nothing else.
    expect(counted).toEqual(["**四五** six 八"]);
  });

  it("counts a text again only when it differs from the one last counted for that document", () => {
    const { words, counted } = countingCache();
    const first = doc("c1", "一二三");
    expect(words.of(first)).toBe(3);
    // Another record (a reload, a new time) with the same text: no recount.
    expect(words.of({ ...first, updatedAt: "2026-02-02T00:00:00.000Z", content: [..."一二三"].join("") })).toBe(3);
    // The same id holding another text (another project's document, an undo): counted.
    expect(words.of({ ...first, content: "一二" })).toBe(2);
    expect(words.of({ ...first, content: "一二三" })).toBe(3);
    expect(counted).toEqual(["一二三", "一二", "一二三"]);
  });
});
