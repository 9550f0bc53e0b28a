// The editor's extensions, in their order. The schema they make is also used
// without an editor, to read a stored chapter the way the editor reads it.
import type { Extensions } from "@tiptap/core";
import { getSchema } from "@tiptap/core";
import type { Schema } from "@tiptap/pm/model";
import StarterKit from "@tiptap/starter-kit";
import Placeholder from "@tiptap/extension-placeholder";
import Highlight from "@tiptap/extension-highlight";
import Underline from "@tiptap/extension-underline";
import TextAlign from "@tiptap/extension-text-align";
import { AiSuggestionMark, CommentMark, DeletionMark, EntityMentionMark, InsertionMark } from "./marks";
import { RevisionTyping } from "./revisionTyping";
import { SearchHighlight } from "./searchHighlight";

export const EDITOR_PLACEHOLDER = "从这里开始写下你的传奇故事...";

// Whitespace the writer typed stays as typed when a chapter is read in.
export const EDITOR_PARSE_OPTIONS = { preserveWhitespace: "full" as const };

// A highlight read without a colour has none (null), as one the toolbar sets.
const DefaultableHighlight = Highlight.extend({
  addAttributes() {
    const parent = this.parent?.() ?? {};
    const color = parent.color;
    if (!color?.parseHTML) return parent;
    const parseColor = color.parseHTML;
    return { ...parent, color: { ...color, parseHTML: (el: HTMLElement) => parseColor(el) || null } };
  },
});

export function editorExtensions(): Extensions {
  return [
    StarterKit.configure({ underline: false }),
    Placeholder.configure({ placeholder: EDITOR_PLACEHOLDER }),
    DefaultableHighlight.configure({ multicolor: true }),
    Underline,
    TextAlign.configure({ types: ["heading", "paragraph"] }),
    CommentMark,
    EntityMentionMark,
    AiSuggestionMark,
    InsertionMark,
    DeletionMark,
    RevisionTyping,
    SearchHighlight,
  ];
}

let sharedSchema: Schema | null = null;

export function editorSchema(): Schema {
  sharedSchema ??= getSchema(editorExtensions());
  return sharedSchema;
}
