// A stored chapter read into the editor's document model without an editor,
// exactly as the editor reads it: for whole-book find and replace.
import { createDocument, getHTMLFromFragment } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import { Transform } from "@tiptap/pm/transform";
import { EDITOR_PARSE_OPTIONS, editorSchema } from "./editorExtensions";
import { findMatches, replaceMatches, searchPattern } from "./searchMatches";
import { htmlToStoredText, markdownToHtml, storedTextWithoutTags } from "../model/storedText";

export function storedTextToDoc(stored: string): PmNode {
  return createDocument(markdownToHtml(stored), editorSchema(), EDITOR_PARSE_OPTIONS);
}

export function docToStoredText(doc: PmNode): string {
  return htmlToStoredText(getHTMLFromFragment(doc.content, editorSchema()));
}

// A match lies inside one text node, so its text also appears in the stored
// text once tags are removed and references decoded: a cheap test that
// skips reading documents that cannot match.
function mayContain(stored: string, term: string, caseSensitive: boolean): boolean {
  const pattern = searchPattern(term, caseSensitive);
  return pattern !== null && pattern.test(storedTextWithoutTags(stored));
}

export function countStoredMatches(stored: string, term: string, caseSensitive: boolean): number {
  if (!mayContain(stored, term, caseSensitive)) return 0;
  return findMatches(storedTextToDoc(stored), term, caseSensitive).length;
}

// Every match replaced by the replacement text as it is; tags, their
// attributes and Markdown markers untouched. Null when nothing matches.
export function replaceAllInStoredText(stored: string, term: string, caseSensitive: boolean, replacement: string): string | null {
  if (!mayContain(stored, term, caseSensitive)) return null;
  const doc = storedTextToDoc(stored);
  const matches = findMatches(doc, term, caseSensitive);
  if (matches.length === 0) return null;
  const tr = new Transform(doc);
  replaceMatches(tr, editorSchema(), matches, replacement);
  return docToStoredText(tr.doc);
}
