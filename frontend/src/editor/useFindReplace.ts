// The find-and-replace state of the workspace and its wiring: the bar's
// props, what each manuscript pane receives, and the actions. The project is
// the caller's; every change goes through the `edit` it hands in.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { nowIso, type ProjectState } from "../model/records";
import type { FindReplaceBarProps } from "./FindReplaceBar";
import type { ManuscriptPaneHandle } from "./ManuscriptPane";
import { searchBookInSlices } from "./bookSearchInSlices";
import {
  BookSearch,
  INITIAL_FIND_STATE,
  MatchCountCache,
  bookIndexAtItem,
  bookIndexCarried,
  paneCurrentIndex,
  replaceInOtherDocuments,
  stepIndex,
  withChapterTotal,
  type FindState,
  type MatchRef,
} from "./findReplace";

const closedFind = (f: FindState): FindState => (f.open ? { ...f, open: false } : f);

export interface FindReplaceWiring {
  project: ProjectState;
  /** Selects an item as a click in the binder does. */
  selectItem: (itemId: string) => void;
  /** Changes the active project and starts a save (save state `saving`). */
  edit: (change: (project: ProjectState) => ProjectState) => void;
  /** The writing view's single rich-text pane, when there is one. */
  writingPane: RefObject<ManuscriptPaneHandle | null>;
}

export interface PaneSearchProps {
  searchTerm: string;
  caseSensitive: boolean;
  currentIndex: number;
  onMatchesCountChange: (count: number) => void;
}

/** What a pane gets where find never marks: no term, no current match, its count unused. */
export const NO_PANE_SEARCH: PaneSearchProps = {
  searchTerm: "",
  caseSensitive: false,
  currentIndex: -1,
  onMatchesCountChange: () => {},
};

// What the whole-book list was made for: the term and case option while the
// bar is open in whole-book mode with a term, else "" (no list).
const bookQueryOf = (f: FindState): string =>
  f.open && f.wholeBook && f.term.trim() !== "" ? `${f.caseSensitive ? 1 : 0}:${f.term}` : "";

interface ShownBookSearch {
  query: string;
  matches: MatchRef[];
  searched: number;
  total: number;
}

const NO_MATCHES: MatchRef[] = [];
const NO_BOOK_SEARCH: ShownBookSearch = { query: "", matches: NO_MATCHES, searched: 0, total: 0 };

export function useFindReplace(wiring: FindReplaceWiring) {
  const { project, edit, writingPane } = wiring;
  const [find, setFind] = useState<FindState>(INITIAL_FIND_STATE);
  const cache = useRef(new MatchCountCache());
  const selectedItemId = project.selectedItemId;

  // The find bar marks matches only while it is open, and a search belongs to
  // the project it was made in: another project closes it (the term stays for
  // the next opening). Another chapter keeps it open, so a writer can follow
  // a term from chapter to chapter: in chapter mode the new chapter's editor
  // reports its own count and the index is kept within it; in whole-book mode
  // the book index follows the open chapter.
  const { selectItem } = wiring;
  const shownProject = useRef(project.id);
  useEffect(() => {
    if (shownProject.current === project.id) return;
    shownProject.current = project.id;
    setFind((f) => closedFind(f));
  }, [project.id]);

  // The whole-book list is made in slices behind the page and shown as it
  // grows; a new term or option, or an edit to the binder or the documents,
  // starts it again (documents already counted cost next to nothing). Until
  // the first slice of a new term is in, its list is empty: never the
  // matches of the term before.
  const bookQuery = bookQueryOf(find);
  const [bookSearch, setBookSearch] = useState<ShownBookSearch>(NO_BOOK_SEARCH);
  const running = useRef<{ search: BookSearch; publish: (s: BookSearch) => void } | null>(null);
  useEffect(() => {
    if (bookQuery === "") {
      setBookSearch(NO_BOOK_SEARCH);
      return;
    }
    const search = new BookSearch(project, find, cache.current, latest.current.selectedItemId);
    let live = true;
    const publish = (s: BookSearch) => setBookSearch({ query: bookQuery, matches: s.matches, searched: s.searched, total: s.total });
    running.current = { search, publish };
    void searchBookInSlices(search, publish, () => live);
    return () => {
      live = false;
      running.current = null;
    };
    // Searched again when the binder or the documents change, not on other edits.
  }, [project.binder, project.documents, bookQuery]);
  const shown = bookSearch.query === bookQuery && bookQuery !== "";
  const list = shown ? bookSearch.matches : NO_MATCHES;
  const searchProgress = shown && bookSearch.searched < bookSearch.total ? { searched: bookSearch.searched, total: bookSearch.total } : null;

  // The book index is carried over to a new list before anything else can
  // happen (a layout effect): a step taken between a list shown and the
  // index carried over would start from another entry.
  const followed = useRef({ bookQuery, list });
  useLayoutEffect(() => {
    const before = followed.current;
    followed.current = { bookQuery, list };
    setFind((f) => {
      const carried = before.bookQuery === bookQuery ? bookIndexCarried(before.list, list, f.bookIndex) : f.bookIndex;
      const bookIndex = bookIndexAtItem(list, f.wholeBook, carried, selectedItemId);
      return bookIndex === f.bookIndex ? f : { ...f, bookIndex };
    });
  }, [list, bookQuery, find.wholeBook, selectedItemId]);

  const latest = useRef({ find, list, selectedItemId });
  latest.current = { find, list, selectedItemId };

  // A replace in another chapter waits until that chapter is the selected
  // one: the writing pane loads it while committing the same render, so this
  // effect (which runs after the pane's) replaces in the chapter now shown,
  // however long the switch took.
  const pendingReplace = useRef<{ docId: string; replacement: string } | null>(null);
  useEffect(() => {
    const pending = pendingReplace.current;
    if (!pending) return;
    pendingReplace.current = null;
    if (pending.docId === selectedItemId) writingPane.current?.replaceCurrent(pending.replacement);
  }, [selectedItemId, writingPane]);

  // While the book is still being searched, the entry next to the current
  // one may lie in a document not searched yet: the documents up to the next
  // one with a match are searched first, so that a step lands where it
  // lands in the complete list.
  const listAroundCurrent = useCallback((f: FindState, l: MatchRef[], dir: 1 | -1): { list: MatchRef[]; index: number } => {
    const entry = l[f.bookIndex];
    const run = running.current;
    if (!entry || !run || run.search.done) return { list: l, index: f.bookIndex };
    const atEdge = dir === 1 ? l[f.bookIndex + 1]?.docId !== entry.docId : entry.matchIndex === 0;
    if (!atEdge) return { list: l, index: f.bookIndex };
    run.search.searchNextTo(entry.docId, dir);
    const list = run.search.matches;
    if (list === l) return { list: l, index: f.bookIndex };
    run.publish(run.search);
    // The index given back is one of the list just published: nothing to carry.
    followed.current = { bookQuery: followed.current.bookQuery, list };
    return { list, index: list.findIndex((m) => m.docId === entry.docId && m.matchIndex === entry.matchIndex) };
  }, []);

  const step = useCallback(
    (dir: 1 | -1) => {
      const { find: f, list: current, selectedItemId: sel } = latest.current;
      if (f.wholeBook) {
        if (current.length === 0) return;
        const { list: l, index } = listAroundCurrent(f, current, dir);
        const bookIndex = stepIndex(index, l.length, dir);
        setFind({ ...f, bookIndex });
        if (l[bookIndex].docId !== sel) selectItem(l[bookIndex].docId);
      } else {
        if (f.chapterTotal === 0) return;
        setFind({ ...f, chapterIndex: stepIndex(f.chapterIndex, f.chapterTotal, dir) });
      }
    },
    [selectItem, listAroundCurrent],
  );

  const replace = useCallback(() => {
    const { find: f, list: l, selectedItemId: sel } = latest.current;
    if (f.term === "") return;
    if (!f.wholeBook) {
      writingPane.current?.replaceCurrent(f.replacement);
      return;
    }
    const entry = l[f.bookIndex];
    if (!entry) return;
    if (entry.docId === sel) {
      writingPane.current?.replaceCurrent(f.replacement);
    } else {
      pendingReplace.current = { docId: entry.docId, replacement: f.replacement };
      selectItem(entry.docId);
    }
  }, [selectItem, writingPane]);

  const replaceAll = useCallback(() => {
    const { find: f, selectedItemId: sel } = latest.current;
    if (f.term === "") return;
    const byEditor = writingPane.current?.replaceAll(f.replacement) ?? false;
    if (!f.wholeBook) return;
    // The whole book means the whole book: with no rich-text editor on the
    // open chapter (plain mode, split screen, another view) its stored text
    // is replaced like the others'.
    const now = nowIso();
    edit((p) => {
      const { documents, changed } = replaceInOtherDocuments(p, byEditor ? sel : null, f, now);
      return changed === 0 ? p : { ...p, documents };
    });
  }, [edit, writingPane]);

  const barProps: FindReplaceBarProps = {
    isOpen: find.open,
    onClose: () => setFind((f) => closedFind(f)),
    searchTerm: find.term,
    onSearchTermChange: (term) => setFind((f) => ({ ...f, term, chapterIndex: f.wholeBook ? f.chapterIndex : 0 })),
    replaceTerm: find.replacement,
    onReplaceTermChange: (replacement) => setFind((f) => ({ ...f, replacement })),
    caseSensitive: find.caseSensitive,
    onCaseSensitiveToggle: () => setFind((f) => ({ ...f, caseSensitive: !f.caseSensitive })),
    globalSearch: find.wholeBook,
    onGlobalSearchToggle: () => setFind((f) => ({ ...f, wholeBook: !f.wholeBook, chapterIndex: 0 })),
    currentIndex: find.wholeBook ? find.bookIndex : find.chapterIndex,
    totalMatches: find.wholeBook ? list.length : find.chapterTotal,
    searchProgress: find.wholeBook ? searchProgress : null,
    onFindNext: () => step(1),
    onFindPrev: () => step(-1),
    onReplace: replace,
    onReplaceAll: replaceAll,
  };

  const onMatchesCountChange = useCallback((n: number) => setFind((f) => withChapterTotal(f, n)), []);
  const paneSearchProps = (itemId: string | null): PaneSearchProps => ({
    searchTerm: find.open ? find.term : "",
    caseSensitive: find.caseSensitive,
    currentIndex: find.open ? paneCurrentIndex(find, list, itemId) : -1,
    onMatchesCountChange,
  });

  return {
    find,
    barProps,
    paneSearchProps,
    toggleOpen: () => setFind((f) => (f.open ? closedFind(f) : { ...f, open: true })),
    close: () => setFind((f) => closedFind(f)),
  };
}
