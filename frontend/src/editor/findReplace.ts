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

export function bookMatches(
  project: ProjectState,
  find: Pick<FindState, "open" | "term" | "caseSensitive" | "wholeBook">,
  cache: MatchCountCache = new MatchCountCache(),
): MatchRef[] {
  if (!find.open || find.term === "" || !find.wholeBook) return [];
  const byItem = documentsByItem(project);
  const list: MatchRef[] = [];
  for (const item of project.binder) {
    if (!SEARCHED_TYPES.has(item.type)) continue;
    const doc = byItem.get(item.id);
    if (!doc || !doc.content) continue;
    const n = cache.count(doc, find.term, find.caseSensitive);
    for (let i = 0; i < n; i++) list.push({ docId: item.id, title: item.title, matchIndex: i });
  }
  return list;
}

// The book index follows the open chapter when the list, the mode or the
// selected item changes.
export function bookIndexAtItem(list: MatchRef[], wholeBook: boolean, bookIndex: number, selectedItemId: string | null): number {
  if (!wholeBook || list.length === 0) return -1;
  if (bookIndex >= 0 && bookIndex < list.length && list[bookIndex].docId === selectedItemId) return bookIndex;
  const first = list.findIndex((m) => m.docId === selectedItemId);
  return first >= 0 ? first : 0;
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
