// What the editor does to its document beyond the kit's commands: loading a
// chapter, linking entities, revision marks from a text difference, replace,
// and the actions of the mark popover.
import { createDocument, getMarkRange, type Editor } from "@tiptap/core";
import { EditorState, TextSelection } from "@tiptap/pm/state";
import { diffTokens } from "../model/diff";
import type { StoryEntity } from "../model/records";
import { EDITOR_PARSE_OPTIONS } from "./editorExtensions";
import { findMatches, replaceMatches } from "./searchMatches";
import { searchHighlightPluginKey } from "./searchHighlight";
import { MENTION_LOOKBACK, detectMention, type MentionQuery } from "./mention";

// Another chapter: a fresh state, so undo and redo never carry one chapter's
// text into another. Raises no change.
export function loadChapter(editor: Editor, html: string): void {
  const doc = createDocument(html, editor.schema, EDITOR_PARSE_OPTIONS);
  const search = searchHighlightPluginKey.getState(editor.state)?.options;
  const state = EditorState.create({ doc, plugins: editor.state.plugins });
  editor.view.updateState(state);
  // Listeners (toolbar state) learn of the new state; the find bar's search
  // carries over to the new chapter.
  editor.view.dispatch(editor.state.tr.setMeta(searchHighlightPluginKey, search).setMeta("addToHistory", false));
}

// The same chapter changed from outside: replaced in place, without a change
// event, so the parent's own text is not written back.
export function replaceContent(editor: Editor, html: string): void {
  const doc = createDocument(html, editor.schema, EDITOR_PARSE_OPTIONS);
  const tr = editor.state.tr.replaceWith(0, editor.state.doc.content.size, doc.content);
  editor.view.dispatch(tr.setMeta("preventUpdate", true));
}

export function mentionAtCursor(editor: Editor): MentionQuery | null {
  const { selection, doc } = editor.state;
  if (!selection.empty) return null;
  const to = selection.from;
  return detectMention(doc.textBetween(Math.max(0, to - MENTION_LOOKBACK), to, " ", " "));
}

// Replaces the trigger and query before the cursor by the entity's name,
// linked, followed by one unlinked space.
export function linkEntityAtCursor(editor: Editor, mention: MentionQuery, entity: StoryEntity): void {
  const schema = editor.schema;
  const linkType = schema.marks.entityMention;
  editor
    .chain()
    .focus()
    .command(({ tr }) => {
      const to = tr.selection.from;
      const from = to - (mention.trigger.length + mention.query.length);
      tr.insertText(entity.name, from, to);
      const end = from + entity.name.length;
      tr.addMark(from, end, linkType.create({ id: entity.id, type: entity.type || "character" }));
      const spaceMarks = linkType.removeFromSet(tr.doc.resolve(end).marks());
      tr.insert(end, schema.text(" ", spaceMarks));
      tr.setSelection(TextSelection.create(tr.doc, end + 1));
      tr.setStoredMarks(spaceMarks);
      return true;
    })
    .run();
}

// The selection replaced, in one undo step, by the runs of a character diff:
// equal text plain, inserted text as insertion, deleted text as deletion.
export function applyDiffToSelection(editor: Editor, oldText: string, newText: string): void {
  const { selection } = editor.state;
  if (selection.empty) return;
  const schema = editor.schema;
  const nodes = diffTokens(oldText, newText).map((run) =>
    schema.text(
      run.text,
      run.type === "insert" ? [schema.marks.insertion.create()] : run.type === "delete" ? [schema.marks.deletion.create()] : [],
    ),
  );
  const tr = editor.state.tr;
  if (nodes.length === 0) tr.delete(selection.from, selection.to);
  else tr.replaceWith(selection.from, selection.to, nodes);
  editor.view.dispatch(tr);
}

export interface SearchState {
  searchTerm: string;
  caseSensitive: boolean;
  currentIndex: number;
}

export function replaceCurrentMatch(editor: Editor, search: SearchState, replacement: string): void {
  if (search.searchTerm === "") return;
  const match = findMatches(editor.state.doc, search.searchTerm, search.caseSensitive)[search.currentIndex];
  if (!match) return;
  editor.commands.focus();
  const tr = editor.state.tr;
  replaceMatches(tr, editor.schema, [match], replacement);
  editor.view.dispatch(tr);
}

export function replaceAllMatches(editor: Editor, search: SearchState, replacement: string): void {
  if (search.searchTerm === "") return;
  const matches = findMatches(editor.state.doc, search.searchTerm, search.caseSensitive);
  if (matches.length === 0) return;
  const tr = editor.state.tr;
  replaceMatches(tr, editor.schema, matches, replacement);
  editor.view.dispatch(tr);
}

export type OwnMarkName = "comment" | "entityMention" | "aiSuggestion" | "insertion" | "deletion";

// The whole range of the mark at the cursor (or at the selection's start).
export function markRangeAtCursor(editor: Editor, name: OwnMarkName): { from: number; to: number } | null {
  const { state } = editor;
  const type = state.schema.marks[name];
  const $pos = state.selection.$from;
  const range = getMarkRange($pos, type) ?? (state.selection.empty ? null : getMarkRange(state.doc.resolve($pos.pos + 1), type));
  return range ?? null;
}

export function removeMarkAround(editor: Editor, name: OwnMarkName): void {
  const range = markRangeAtCursor(editor, name);
  if (!range) return;
  editor.view.dispatch(editor.state.tr.removeMark(range.from, range.to, editor.schema.marks[name]));
}

export function setMarkAround(editor: Editor, name: OwnMarkName, attrs: Record<string, string>): void {
  const range = markRangeAtCursor(editor, name);
  if (!range) return;
  editor.view.dispatch(editor.state.tr.addMark(range.from, range.to, editor.schema.marks[name].create(attrs)));
}

export function deleteMarkedText(editor: Editor, name: OwnMarkName): void {
  const range = markRangeAtCursor(editor, name);
  if (!range) return;
  editor.view.dispatch(editor.state.tr.delete(range.from, range.to));
}

// Accepting a suggestion: the marked text replaced by the suggested text,
// which keeps the other marks of the range.
export function acceptSuggestion(editor: Editor, value: string): void {
  if (!value) return;
  const range = markRangeAtCursor(editor, "aiSuggestion");
  if (!range) return;
  const tr = editor.state.tr.removeMark(range.from, range.to, editor.schema.marks.aiSuggestion);
  tr.setSelection(TextSelection.create(tr.doc, range.from, range.to));
  tr.insertText(value, range.from, range.to);
  editor.view.dispatch(tr);
}

export function markedText(editor: Editor, name: OwnMarkName): string {
  const range = markRangeAtCursor(editor, name);
  return range ? editor.state.doc.textBetween(range.from, range.to, " ") : "";
}
