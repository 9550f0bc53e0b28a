// The five marks of the program's own. Each renders the HTML the stored text
// writer reads back and parses both that HTML and the stored text's own tags.
import { Mark, mergeAttributes } from "@tiptap/core";

// Parse rules of these marks win over the kit's: `del` is also a strike tag.
const OWN_RULE_PRIORITY = 100;

function firstAttribute(el: HTMLElement, names: string[], fallback: string): string {
  for (const name of names) {
    const v = el.getAttribute(name);
    if (v !== null) return v;
  }
  return fallback;
}

export const CommentMark = Mark.create({
  name: "comment",
  addAttributes() {
    return {
      value: {
        default: "",
        parseHTML: (el) => firstAttribute(el, ["value", "data-comment"], ""),
        renderHTML: () => ({}),
      },
    };
  },
  parseHTML() {
    return [
      { tag: "comment", priority: OWN_RULE_PRIORITY },
      { tag: "span[data-comment]", priority: OWN_RULE_PRIORITY },
    ];
  },
  renderHTML({ mark }) {
    const value = String(mark.attrs.value ?? "");
    return ["span", { "data-comment": value, value, class: "editor-comment" }, 0];
  },
});

export const EntityMentionMark = Mark.create({
  name: "entityMention",
  addAttributes() {
    return {
      id: {
        default: "",
        parseHTML: (el) => firstAttribute(el, ["id", "data-entity-id"], ""),
        renderHTML: () => ({}),
      },
      type: {
        default: "character",
        parseHTML: (el) => firstAttribute(el, ["type", "data-entity-type"], "character"),
        renderHTML: () => ({}),
      },
    };
  },
  parseHTML() {
    return [
      { tag: "entity", priority: OWN_RULE_PRIORITY },
      { tag: "span[data-entity-id]", priority: OWN_RULE_PRIORITY },
    ];
  },
  renderHTML({ mark }) {
    const id = String(mark.attrs.id ?? "");
    const type = String(mark.attrs.type ?? "");
    return [
      "span",
      {
        "data-entity-id": id,
        id,
        "data-entity-type": type,
        type,
        class: `entity-mention type-${type || "character"}`,
      },
      0,
    ];
  },
});

export const AiSuggestionMark = Mark.create({
  name: "aiSuggestion",
  addAttributes() {
    return {
      value: {
        default: "",
        parseHTML: (el) => firstAttribute(el, ["value", "data-suggestion"], ""),
        renderHTML: () => ({}),
      },
    };
  },
  parseHTML() {
    return [
      { tag: "ai-suggestion", priority: OWN_RULE_PRIORITY },
      { tag: "span[data-suggestion]", priority: OWN_RULE_PRIORITY },
    ];
  },
  renderHTML({ mark }) {
    const value = String(mark.attrs.value ?? "");
    return ["span", { "data-suggestion": value, value, class: "ai-suggestion" }, 0];
  },
});

// Revision marks do not grow at their edges (see revisionTyping.ts).
export const InsertionMark = Mark.create({
  name: "insertion",
  inclusive: false,
  parseHTML() {
    return [
      { tag: "ins", priority: OWN_RULE_PRIORITY },
      { tag: "span.revision-ins", priority: OWN_RULE_PRIORITY },
    ];
  },
  renderHTML({ HTMLAttributes }) {
    return ["ins", mergeAttributes(HTMLAttributes, { class: "revision-ins" }), 0];
  },
});

export const DeletionMark = Mark.create({
  name: "deletion",
  inclusive: false,
  parseHTML() {
    return [
      { tag: "del", priority: OWN_RULE_PRIORITY },
      { tag: "span.revision-del", priority: OWN_RULE_PRIORITY },
    ];
  },
  renderHTML({ HTMLAttributes }) {
    return ["del", mergeAttributes(HTMLAttributes, { class: "revision-del" }), 0];
  },
});
