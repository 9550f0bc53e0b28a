import { describe, expect, it } from "vitest";
import type { BinderItem, DocumentRecord, ProjectState } from "../model/records";
import { SlicePacer } from "../host/slices";
import { searchBookInSlices } from "./bookSearchInSlices";
import {
  BookSearch,
  INITIAL_FIND_STATE,
  MatchCountCache,
  bookIndexAtItem,
  bookIndexCarried,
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

describe("whole-book search in slices", () => {
  // Matches split by formatting, inside an entity and a comment, a term in a
  // title only, letter case, characters a pattern would read, a volume with
  // text and an empty document: each searched as the editor numbers them.
  const book = project(
    [item("c1"), item("v", "volume"), item("c2"), item("n", "note"), item("e"), item("c3"), item("u", "scene"), item("c4")],
    [
      doc("c1", "Lamp lamp LAMP (a*)"),
      doc("v", "lamp"),
      doc("c2", 'la**mp** <entity id="lamp" type="character">lamp</entity>'),
      doc("n", "无"),
      doc("e", ""),
      doc("c3", '<comment value="lamp">(a*)</comment> lamp'),
      doc("u", "LAMP"),
      doc("c4", "lamp"),
    ],
  );
  book.binder.find((i) => i.id === "n")!.title = "lamp";
  const query = (term: string, caseSensitive = false) => ({ open: true, term, caseSensitive, wholeBook: true });
  const refs = (list: MatchRef[]) => list.map((m) => `${m.docId}:${m.matchIndex}`);
  const isInOrderWithin = (part: string[], whole: string[]) => {
    let at = 0;
    return part.every((ref) => (at = whole.indexOf(ref, at) + 1) > 0);
  };

  it.each([
    ["lamp", false, null, ["c1:0", "c1:1", "c1:2"], ["c1:0", "c1:1", "c1:2", "c2:0", "c3:0", "u:0", "c4:0"]],
    ["lamp", false, "c3", ["c3:0"], ["c1:0", "c1:1", "c1:2", "c2:0", "c3:0", "u:0", "c4:0"]],
    ["lamp", true, "c4", ["c4:0"], ["c1:0", "c2:0", "c3:0", "c4:0"]],
    ["LAMP", true, "v", ["c1:0"], ["c1:0", "u:0"]],
    ["(a*)", false, "c2", [], ["c1:0", "c3:0"]],
    ["无灯", false, "c1", [], []],
  ] as [string, boolean, string | null, string[], string[]][])(
    "%s (case %s) from %s: the open chapter first, every step a part of the final list in its order, the final one the whole",
    (term, caseSensitive, first, firstStep, expected) => {
      const search = new BookSearch(book, query(term, caseSensitive), new MatchCountCache(), first);
      const steps: string[][] = [];
      while (!search.done) {
        search.step();
        steps.push(refs(search.matches));
      }
      expect(search.total).toBe(6);
      expect(steps).toHaveLength(6);
      expect(steps[0]).toEqual(firstStep);
      expect(steps[5]).toEqual(expected);
      expect(refs(bookMatches(book, query(term, caseSensitive)))).toEqual(expected);
      for (const step of steps) expect(isInOrderWithin(step, expected)).toBe(true);
    },
  );

  // Every document a slice of its own, each shown.
  const everyChapter = new SlicePacer(0);

  it("publishes after every slice and at the end, the last time the one-pass list", async () => {
    const published: string[][] = [];
    const ended = await searchBookInSlices(
      new BookSearch(book, query("lamp"), new MatchCountCache(), "c2"),
      (s) => published.push(refs(s.matches)),
      () => true,
      everyChapter,
      0,
    );
    // The open chapter, then the others from the first.
    expect(ended).toBe(true);
    expect(published).toEqual([
      ["c2:0"],
      ["c1:0", "c1:1", "c1:2", "c2:0"],
      ["c1:0", "c1:1", "c1:2", "c2:0"],
      ["c1:0", "c1:1", "c1:2", "c2:0", "c3:0"],
      ["c1:0", "c1:1", "c1:2", "c2:0", "c3:0", "u:0"],
      ["c1:0", "c1:1", "c1:2", "c2:0", "c3:0", "u:0", "c4:0"],
    ]);
    expect(published.at(-1)).toEqual(refs(bookMatches(book, query("lamp"))));
  });

  it("stops without publishing again once it is no longer wanted", async () => {
    let wanted = true;
    const published: number[] = [];
    const search = new BookSearch(book, query("lamp"), new MatchCountCache());
    const ended = await searchBookInSlices(
      search,
      (s) => {
        published.push(s.searched);
        if (s.searched === 2) wanted = false;
      },
      () => wanted,
      everyChapter,
      0,
    );
    expect(ended).toBe(false);
    expect(published).toEqual([1, 2]);
    expect(search.done).toBe(false);
  });

  it("a search started again over an edited book, sharing the counts made so far, gives the edited book's list", async () => {
    const cache = new MatchCountCache();
    let wanted = true;
    await searchBookInSlices(
      new BookSearch(book, query("lamp"), cache, "c1"),
      (s) => (wanted = s.searched < 3),
      () => wanted,
      everyChapter,
      0,
    );
    // c1 was searched before the edit, c4 was not.
    const edited = {
      ...book,
      documents: book.documents.map((d) =>
        d.binderItemId === "c1" ? { ...d, content: "lamp" } : d.binderItemId === "c4" ? { ...d, content: "lamp lamp" } : d,
      ),
    };
    let last: string[] = [];
    await searchBookInSlices(new BookSearch(edited, query("lamp"), cache, "c1"), (s) => (last = refs(s.matches)), () => true, everyChapter, 0);
    expect(last).toEqual(["c1:0", "c2:0", "c3:0", "u:0", "c4:0", "c4:1"]);
    expect(last).toEqual(refs(bookMatches(edited, query("lamp"))));
  });

  // With only the open chapter searched, the entry after its last match
  // (before its first) is found by searching up to the next chapter with a
  // match, coming round at the book's ends, and is the complete list's.
  it.each([
    ["c3", 1, "lamp", ["c3:0", "u:0"], 2],
    ["c3", -1, "lamp", ["c2:0", "c3:0"], 3],
    ["c4", 1, "lamp", ["c1:0", "c1:1", "c1:2", "c4:0"], 2],
    ["c1", -1, "lamp", ["c1:0", "c1:1", "c1:2", "c4:0"], 2],
    ["c2", 1, "la", ["c2:0", "c2:1", "c3:0"], 3],
    ["n", 1, "无", ["n:0"], 6],
  ] as [string, 1 | -1, string, string[], number][])(
    "from %s in direction %s for %s, the neighbour is searched first",
    (first, dir, term, partial, searched) => {
      const search = new BookSearch(book, query(term), new MatchCountCache(), first);
      search.step();
      search.searchNextTo(first, dir);
      expect(refs(search.matches)).toEqual(partial);
      expect(search.searched).toBe(searched);
      const whole = refs(bookMatches(book, query(term)));
      const edge = (list: string[]) => {
        const own = list.filter((r) => r.startsWith(first + ":"));
        const at = list.indexOf(dir === 1 ? own[own.length - 1] : own[0]);
        return list[(at + dir + list.length) % list.length];
      };
      expect(edge(refs(search.matches))).toBe(edge(whole));
    },
  );

  it.each([
    ["entries found ahead move the current one with them", ["b:0", "b:1"], ["a:0", "b:0", "b:1"], 1, 2],
    ["an entry no longer there leaves the index", ["b:0", "b:1"], ["b:0"], 1, 1],
    ["no current entry stays none", ["b:0"], ["a:0", "b:0"], -1, -1],
  ])("the current entry while the list changes: %s", (_w, before, after, index, expected) => {
    const list = (r: string[]): MatchRef[] => r.map((x) => ({ docId: x.split(":")[0], title: "", matchIndex: Number(x.split(":")[1]) }));
    expect(bookIndexCarried(list(before), list(after), index)).toBe(expected);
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
