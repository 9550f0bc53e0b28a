// Decorations for the find bar's matches: every match gets `search-match`,
// the current one also `search-match-current`. The options are updated from
// the outside, followed by an empty transaction that recomputes them.
import { Extension } from "@tiptap/core";
import { Plugin, PluginKey } from "@tiptap/pm/state";
import { Decoration, DecorationSet } from "@tiptap/pm/view";
import type { Node as PmNode } from "@tiptap/pm/model";
import { findMatches } from "./searchMatches";

export interface SearchHighlightOptions {
  searchTerm: string;
  caseSensitive: boolean;
  currentIndex: number;
}

export const searchHighlightPluginKey = new PluginKey<DecorationSet>("searchHighlightPlugin");

function decorate(doc: PmNode, options: SearchHighlightOptions): DecorationSet {
  const matches = findMatches(doc, options.searchTerm, options.caseSensitive);
  if (matches.length === 0) return DecorationSet.empty;
  return DecorationSet.create(
    doc,
    matches.map((m, i) =>
      Decoration.inline(m.from, m.to, {
        class: i === options.currentIndex ? "search-match search-match-current" : "search-match",
      }),
    ),
  );
}

export const SearchHighlight = Extension.create<SearchHighlightOptions>({
  name: "searchHighlight",
  addOptions() {
    return { searchTerm: "", caseSensitive: false, currentIndex: -1 };
  },
  addProseMirrorPlugins() {
    const options = this.options;
    return [
      new Plugin<DecorationSet>({
        key: searchHighlightPluginKey,
        state: {
          init: (_config, state) => decorate(state.doc, options),
          apply: (tr) => decorate(tr.doc, options),
        },
        props: {
          decorations: (state) => searchHighlightPluginKey.getState(state),
        },
      }),
    ];
  },
});
