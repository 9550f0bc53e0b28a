// The find-and-replace logic of the workspace: the whole-book match list,
// the current entry and the index each pane shows, and replace-all over the
// documents that no editor has open. Pure functions of the project.
import type { DocumentRecord, ProjectState } from "../model/records";
import { countStoredMatches, replaceAllInStoredText } from "./storedDocument";

export interface MatchRef {
  docId: string; // the binder item's id
  title: string;
  matchIndex: number;
}

export interface FindState {
  open: boolean;
  term: string;
  replacement: string;
  caseSensitive: boolean;
  wholeBook: boolean;
  chapterIndex: number;
  chapterTotal: number;
  bookIndex: number;
}

export const INITIAL_FIND_STATE: FindState = {
  open: false,
  term: "",
  replacement: "",
  caseSensitive: false,
  wholeBook: false,
  chapterIndex: -1,
  chapterTotal: 0,
  bookIndex: -1,
};

const SEARCHED_TYPES = new Set(["chapter", "scene", "note"]);

// Counting a document means reading it into the editor's model; a cache
// keyed by its text keeps typing in one chapter from rereading the book.
export class MatchCountCache {
  private entries = new Map<string, { content: string; key: string; count: number }>();

  count(doc: DocumentRecord, term: string, caseSensitive: boolean): number {
    const key = `${caseSensitive ? 1 : 0}:${term}`;
    const hit = this.entries.get(doc.id);
    if (hit && hit.content === doc.content && hit.key === key) return hit.count;
    const count = countStoredMatches(doc.content, term, caseSensitive);
    this.entries.set(doc.id, { content: doc.content, key, count });
    return count;
  }
}

function documentsByItem(project: ProjectState): Map<string, DocumentRecord> {
  const byItem = new Map<string, DocumentRecord>();
  for (const doc of project.documents) if (!byItem.has(doc.binderItemId)) byItem.set(doc.binderItemId, doc);
  return byItem;
}

type BookQuery = Pick<FindState, "open" | "term" | "caseSensitive" | "wholeBook">;

/**
 * The whole-book match list, made one document at a time: the one of
 * `firstItemId` first (the open chapter, whose matches the writer is looking
 * at), then the others in binder order. At every step `matches` is the
 * complete list without the documents not searched yet: the same entries in
 * the same order. So the entries of the documents searched so far stand
 * where they will stand, and the first entry, once any document before the
 * open chapter has a match, is the book's first.
 */
export class BookSearch {
  private readonly searchable: { itemId: string; title: string; doc: DocumentRecord }[] = [];
  private readonly order: number[] = [];
  private readonly isSearched: boolean[] = [];
  private readonly found: MatchRef[][] = [];
  private list: MatchRef[] | null = [];
  private cursor = 0;
  private searchedCount = 0;

  constructor(
    project: ProjectState,
    private readonly query: BookQuery,
    private readonly cache: MatchCountCache = new MatchCountCache(),
    firstItemId: string | null = null,
  ) {
    if (!query.open || query.term.trim() === "" || !query.wholeBook) return;
    const byItem = documentsByItem(project);
    for (const item of project.binder) {
      if (!SEARCHED_TYPES.has(item.type)) continue;
      const doc = byItem.get(item.id);
      if (doc && doc.content) this.searchable.push({ itemId: item.id, title: item.title, doc });
    }
    const first = this.positionOf(firstItemId);
    if (first >= 0) this.order.push(first);
    for (let k = 0; k < this.searchable.length; k++) if (k !== first) this.order.push(k);
  }

  /** The number of documents to search, and of those searched. */
  get total(): number {
    return this.searchable.length;
  }
  get searched(): number {
    return this.searchedCount;
  }
  get done(): boolean {
    return this.searchedCount >= this.searchable.length;
  }

  /** Searches the next document not searched yet. */
  step(): void {
    while (this.cursor < this.order.length && this.isSearched[this.order[this.cursor]]) this.cursor++;
    if (this.cursor < this.order.length) this.searchAt(this.order[this.cursor++]);
  }

  /**
   * Searches, from the document of `itemId` on in binder order (`dir` -1:
   * backwards), coming round, the documents not searched yet up to the first
   * with a match: after it the entry next to the document's last (or before
   * its first) is the one the complete list has there.
   */
  searchNextTo(itemId: string, dir: 1 | -1): void {
    const n = this.searchable.length;
    const from = this.positionOf(itemId);
    if (from < 0) return;
    for (let j = 1; j < n; j++) {
      const k = (from + dir * j + n) % n;
      if (!this.isSearched[k]) this.searchAt(k);
      if (this.found[k]) return;
    }
  }

  /** The same array until a searched document adds matches. */
  get matches(): MatchRef[] {
    this.list ??= this.found.flat();
    return this.list;
  }

  private positionOf(itemId: string | null): number {
    return itemId === null ? -1 : this.searchable.findIndex((s) => s.itemId === itemId);
  }

  private searchAt(k: number): void {
    this.isSearched[k] = true;
    this.searchedCount++;
    const { itemId, title, doc } = this.searchable[k];
    const n = this.cache.count(doc, this.query.term, this.query.caseSensitive);
    if (n === 0) return;
    this.found[k] = Array.from({ length: n }, (_, matchIndex) => ({ docId: itemId, title, matchIndex }));
    this.list = null;
  }
}

export function bookMatches(project: ProjectState, query: BookQuery, cache: MatchCountCache = new MatchCountCache()): MatchRef[] {
  const search = new BookSearch(project, query, cache);
  while (!search.done) search.step();
  return search.matches;
}

// The book index follows the open chapter when the list, the mode or the
// selected item changes.
export function bookIndexAtItem(list: MatchRef[], wholeBook: boolean, bookIndex: number, selectedItemId: string | null): number {
  if (!wholeBook || list.length === 0) return -1;
  if (bookIndex >= 0 && bookIndex < list.length && list[bookIndex].docId === selectedItemId) return bookIndex;
  const first = list.findIndex((m) => m.docId === selectedItemId);
  return first >= 0 ? first : 0;
}

// While the list changes under the same search (more documents searched, or
// the book edited), the current entry stays on the same match of the same
// item where that is still in the list: entries found ahead of it move it.
export function bookIndexCarried(before: MatchRef[], after: MatchRef[], bookIndex: number): number {
  const entry = before[bookIndex];
  if (!entry || before === after) return bookIndex;
  const at = after.findIndex((m) => m.docId === entry.docId && m.matchIndex === entry.matchIndex);
  return at >= 0 ? at : bookIndex;
}

export function stepIndex(index: number, total: number, step: 1 | -1): number {
  return (index + step + total) % total;
}

// The current match a pane showing `itemId` highlights.
export function paneCurrentIndex(find: FindState, list: MatchRef[], itemId: string | null): number {
  if (!find.wholeBook) return find.chapterIndex;
  const entry = list[find.bookIndex];
  return entry && entry.docId === itemId ? entry.matchIndex : -1;
}

// The open chapter's editor reported its number of matches.
export function withChapterTotal(find: FindState, n: number): FindState {
  if (find.wholeBook) return find;
  let chapterIndex = find.chapterIndex;
  if (n === 0) chapterIndex = -1;
  else if (chapterIndex === -1 || chapterIndex >= n) chapterIndex = 0;
  if (chapterIndex === find.chapterIndex && n === find.chapterTotal) return find;
  return { ...find, chapterTotal: n, chapterIndex };
}

// Replace-all in every document but the one of `skipItemId` (whose editor
// does its own; null skips none). Documents without a match are returned
// unchanged (same object).
export function replaceInOtherDocuments(
  project: ProjectState,
  skipItemId: string | null,
  find: Pick<FindState, "term" | "caseSensitive" | "replacement">,
  now: string,
): { documents: DocumentRecord[]; changed: number } {
  let changed = 0;
  const documents = project.documents.map((doc) => {
    if (doc.binderItemId === skipItemId || !doc.content) return doc;
    const next = replaceAllInStoredText(doc.content, find.term, find.caseSensitive, find.replacement);
    if (next === null || next === doc.content) return doc;
    changed++;
    return { ...doc, content: next, updatedAt: now };
  });
  return { documents, changed };
}
