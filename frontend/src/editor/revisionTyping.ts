// Revision marks end at their edges (they are not inclusive): text typed
// beside a tracked insertion or deletion is the writer's own plain text, so
// accepting or rejecting the change never takes it along.
//
// Turning a revision mark on from the toolbar with nothing selected is the
// writer asking to type a tracked change: the mark then stays on for what is
// typed until it is turned off or the cursor is moved elsewhere.
import { Extension } from "@tiptap/core";
import type { Mark } from "@tiptap/pm/model";
import { Plugin, PluginKey } from "@tiptap/pm/state";

const REVISION_MARKS = new Set(["insertion", "deletion"]);

const revisionTypingKey = new PluginKey<readonly Mark[]>("revisionTyping");

const revisionMarksOf = (marks: readonly Mark[] | null): readonly Mark[] =>
  (marks ?? []).filter((mark) => REVISION_MARKS.has(mark.type.name));

export const RevisionTyping = Extension.create({
  name: "revisionTyping",
  addProseMirrorPlugins() {
    return [
      new Plugin<readonly Mark[]>({
        key: revisionTypingKey,
        state: {
          init: () => [],
          // The revision marks turned on at the cursor for typing.
          apply(tr, typing, _old, state) {
            if (!state.selection.empty) return [];
            if (tr.storedMarksSet) return revisionMarksOf(tr.storedMarks);
            if (tr.docChanged) return typing;
            return tr.selectionSet ? [] : typing;
          },
        },
        // Typing drops the cursor's stored marks; the turned-on revision
        // marks are stored again for the next character.
        appendTransaction(transactions, _old, state) {
          const typing = revisionTypingKey.getState(state) ?? [];
          if (typing.length === 0 || state.storedMarks || !transactions.some((tr) => tr.docChanged)) return null;
          const marks = typing.reduce((set, mark) => mark.addToSet(set), state.selection.$from.marks());
          return state.tr.setStoredMarks(marks);
        },
      }),
    ];
  },
});
