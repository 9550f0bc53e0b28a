import { describe, expect, it } from "vitest";
import type { BinderItem, DocumentRecord, ProjectState } from "../model/records";
import {
  INITIAL_FIND_STATE,
  MatchCountCache,
  bookIndexAtItem,
  bookMatches,
  paneCurrentIndex,
  replaceInOtherDocuments,
  withChapterTotal,
  type FindState,
  type MatchRef,
} from "./findReplace";

const item = (id: string, type: BinderItem["type"] = "chapter"): BinderItem => ({
  id, parentId: null, type, title: "T" + id, synopsis: "", status: "draft", targetWordCount: 0, sortOrder: 1,
  projectId: "p", includeInCompile: true, metadataJson: "{}", createdAt: "", updatedAt: "",
});
const doc = (itemId: string, content: string): DocumentRecord => ({
  id: "d" + itemId, binderItemId: itemId, content, storagePath: "", format: "markdown", contentHash: "", updatedAt: "old",
});
const project = (items: BinderItem[], docs: DocumentRecord[]): ProjectState => ({
  id: "p", title: "", author: "", targetWordCount: 0, updatedAt: "", selectedItemId: null,
  binder: items, documents: docs, snapshots: [], storyEntities: [],
});

const on = { open: true, term: "灯", caseSensitive: false, wholeBook: true };

describe("whole-book match list", () => {
  const book = project(
    [item("v", "volume"), item("c2"), item("n", "note"), item("u", "scene"), item("empty"), item("c1")],
    [doc("v", "灯"), doc("c1", "灯灯"), doc("c2", "一**灯**灯"), doc("n", "灯"), doc("u", "无"), doc("empty", "")],
  );

  it("lists matches in binder order, skipping volumes, empty and matchless documents", () => {
    expect(bookMatches(book, on).map((m) => `${m.docId}:${m.matchIndex}`)).toEqual(["c2:0", "c2:1", "n:0", "c1:0", "c1:1"]);
  });

  it.each([
    ["closed bar", { ...on, open: false }],
    ["empty term", { ...on, term: "" }],
    ["chapter mode", { ...on, wholeBook: false }],
    ["only spaces", { ...on, term: "  " }],
  ])("is empty with a %s", (_what, find) => {
    expect(bookMatches(book, find)).toEqual([]);
  });

  it("rereads only documents whose text changed", () => {
    const cache = new MatchCountCache();
    bookMatches(book, on, cache);
    const changed = { ...book, documents: book.documents.map((d) => (d.binderItemId === "c1" ? { ...d, content: "灯" } : d)) };
    expect(bookMatches(changed, on, cache).filter((m) => m.docId === "c1")).toHaveLength(1);
  });
});

describe("keeping the book index at the open chapter", () => {
  const list: MatchRef[] = [
    { docId: "a", title: "", matchIndex: 0 },
    { docId: "b", title: "", matchIndex: 0 },
    { docId: "b", title: "", matchIndex: 1 },
  ];
  it.each([
    ["stays on an entry of the selected item", list, true, 2, "b", 2],
    ["moves to the selected item's first entry", list, true, 0, "b", 1],
    ["moves to 0 when the item has no entry", list, true, 2, "z", 0],
    ["is -1 in chapter mode", list, false, 1, "b", -1],
    ["is -1 with an empty list", [], true, 1, "b", -1],
  ] as [string, MatchRef[], boolean, number, string, number][])("%s", (_w, l, wholeBook, index, selected, expected) => {
    expect(bookIndexAtItem(l, wholeBook, index, selected)).toBe(expected);
  });

  it("gives a pane the match index of the current entry only when it shows that item", () => {
    const find: FindState = { ...INITIAL_FIND_STATE, wholeBook: true, bookIndex: 2 };
    expect(paneCurrentIndex(find, list, "b")).toBe(1);
    expect(paneCurrentIndex(find, list, "a")).toBe(-1);
    expect(paneCurrentIndex({ ...find, wholeBook: false, chapterIndex: 4 }, list, "a")).toBe(4);
  });
});

describe("the editor's count in chapter mode", () => {
  const chapter = (chapterIndex: number): FindState => ({ ...INITIAL_FIND_STATE, chapterIndex });
  it.each([
    ["no matches", chapter(2), 0, -1],
    ["first count", chapter(-1), 3, 0],
    ["index past the end", chapter(5), 3, 0],
    ["index kept", chapter(1), 3, 1],
  ] as [string, FindState, number, number][])("%s", (_w, find, n, index) => {
    const next = withChapterTotal(find, n);
    expect([next.chapterTotal, next.chapterIndex]).toEqual([n, index]);
  });

  it("is ignored in whole-book mode", () => {
    const find = { ...INITIAL_FIND_STATE, wholeBook: true };
    expect(withChapterTotal(find, 7)).toBe(find);
  });
});

describe("replace-all in the other documents", () => {
  it("changes only documents with a match, stamps them, and leaves the open one to its editor", () => {
    const p = project([item("a"), item("b"), item("c")], [doc("a", "灯"), doc("b", "灯与<entity id=\"灯\" type=\"character\">灯</entity>"), doc("c", "无")]);
    const { documents, changed } = replaceInOtherDocuments(p, "a", { term: "灯", caseSensitive: false, replacement: "$1" }, "now");
    expect(changed).toBe(1);
    expect(documents[0]).toBe(p.documents[0]);
    expect(documents[1]).toEqual({ ...p.documents[1], content: '$1与<entity id="灯" type="character">$1</entity>', updatedAt: "now" });
    expect(documents[2]).toBe(p.documents[2]);
    expect(replaceInOtherDocuments(p, null, { term: "灯", caseSensitive: false, replacement: "烛" }, "now").changed).toBe(2);
  });
});
