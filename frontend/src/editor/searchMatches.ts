// Finding a search term in the editor's document, as the find bar counts it:
// literally, within one text node (so never across a change of formatting),
// in document order. Shared by the highlight decorations, replace, replace
// all and the whole-book list, so every one of them numbers matches alike.
import type { Node as PmNode, Schema } from "@tiptap/pm/model";
import type { Transform } from "@tiptap/pm/transform";

export interface TextMatch {
  from: number;
  to: number;
}

export function searchPattern(term: string, caseSensitive: boolean): RegExp | null {
  if (term.trim() === "") return null;
  const escaped = term.replace(/[-/\\^$*+?.()|[\]{}]/g, "\\$&");
  return new RegExp(escaped, caseSensitive ? "g" : "gi");
}

export function findMatches(doc: PmNode, term: string, caseSensitive: boolean): TextMatch[] {
  const pattern = searchPattern(term, caseSensitive);
  if (!pattern) return [];
  const matches: TextMatch[] = [];
  doc.descendants((node, pos) => {
    if (!node.isText) return true;
    const text = node.text ?? "";
    pattern.lastIndex = 0;
    for (let m = pattern.exec(text); m; m = pattern.exec(text)) {
      matches.push({ from: pos + m.index, to: pos + m.index + m[0].length });
    }
    return false;
  });
  return matches;
}

// Replaces the given matches, last first, with the replacement as plain text
// that takes the marks covering each replaced range. The text is inserted as
// it is: no character of it has a special meaning.
export function replaceMatches(tr: Transform, schema: Schema, matches: TextMatch[], replacement: string): void {
  for (let k = matches.length - 1; k >= 0; k--) {
    const { from, to } = matches[k];
    if (replacement === "") {
      tr.delete(from, to);
      continue;
    }
    const marks = tr.doc.resolve(from).marksAcross(tr.doc.resolve(to)) ?? [];
    tr.replaceWith(from, to, schema.text(replacement, marks));
  }
}

