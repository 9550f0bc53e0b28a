// The find-and-replace state of the workspace and its wiring: the bar's
// props, what each manuscript pane receives, and the actions. The project is
// the caller's; every change goes through the `edit` it hands in.
import { useCallback, useEffect, useMemo, useRef, useState, type RefObject } from "react";
import { nowIso, type ProjectState } from "../model/records";
import type { FindReplaceBarProps } from "./FindReplaceBar";
import type { ManuscriptPaneHandle } from "./ManuscriptPane";
import {
  INITIAL_FIND_STATE,
  MatchCountCache,
  bookIndexAtItem,
  bookMatches,
  paneCurrentIndex,
  replaceInOtherDocuments,
  stepIndex,
  withChapterTotal,
  type FindState,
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

export function useFindReplace(wiring: FindReplaceWiring) {
  const { project, edit, writingPane } = wiring;
  const [find, setFind] = useState<FindState>(INITIAL_FIND_STATE);
  const cache = useRef(new MatchCountCache());
  const selectedItemId = project.selectedItemId;

  // The find bar marks matches only while it is open, and a search belongs to
  // the project and chapter it was made in: another project, or another
  // chapter chosen by the writer in chapter mode, closes it (the term stays
  // for the next opening). Whole-book mode keeps it open over a chapter
  // change, where the book index follows the open chapter; a chapter that
  // find itself opens (next, previous, replace) never closes it.
  const ownSelection = useRef<string | null>(null);
  const selectItem = useCallback(
    (itemId: string) => {
      ownSelection.current = itemId;
      wiring.selectItem(itemId);
    },
    [wiring.selectItem],
  );
  const shownChapter = useRef({ projectId: project.id, itemId: selectedItemId });
  useEffect(() => {
    const before = shownChapter.current;
    shownChapter.current = { projectId: project.id, itemId: selectedItemId };
    const byFind = ownSelection.current === selectedItemId;
    ownSelection.current = null;
    if (before.projectId !== project.id) setFind((f) => closedFind(f));
    else if (before.itemId !== selectedItemId && !byFind) setFind((f) => (f.wholeBook ? f : closedFind(f)));
  }, [project.id, selectedItemId]);

  const list = useMemo(
    () => bookMatches(project, find, cache.current),
    // Recomputed when the binder or the documents change, not on other edits.
    [project.binder, project.documents, find.open, find.term, find.caseSensitive, find.wholeBook],
  );

  useEffect(() => {
    setFind((f) => {
      const bookIndex = bookIndexAtItem(list, f.wholeBook, f.bookIndex, selectedItemId);
      return bookIndex === f.bookIndex ? f : { ...f, bookIndex };
    });
  }, [list, find.wholeBook, selectedItemId]);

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

  const step = useCallback(
    (dir: 1 | -1) => {
      const { find: f, list: l, selectedItemId: sel } = latest.current;
      if (f.wholeBook) {
        if (l.length === 0) return;
        const bookIndex = stepIndex(f.bookIndex, l.length, dir);
        setFind({ ...f, bookIndex });
        if (l[bookIndex].docId !== sel) selectItem(l[bookIndex].docId);
      } else {
        if (f.chapterTotal === 0) return;
        setFind({ ...f, chapterIndex: stepIndex(f.chapterIndex, f.chapterTotal, dir) });
      }
    },
    [selectItem],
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
