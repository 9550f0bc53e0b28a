// Decorations for the find bar's matches: every match gets `search-match`,
// the current one also `search-match-current`. The plugin keeps the search
// options in its state; `setSearchOptions` hands it new ones in an otherwise
// empty transaction, and every transaction recomputes the decorations.
import type { Editor } from "@tiptap/core";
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

interface SearchHighlightState {
  options: SearchHighlightOptions;
  decorations: DecorationSet;
  count: number;
}

export const searchHighlightPluginKey = new PluginKey<SearchHighlightState>("searchHighlightPlugin");

function decorate(doc: PmNode, options: SearchHighlightOptions): SearchHighlightState {
  const matches = findMatches(doc, options.searchTerm, options.caseSensitive);
  const decorations =
    matches.length === 0
      ? DecorationSet.empty
      : DecorationSet.create(
          doc,
          matches.map((m, i) =>
            Decoration.inline(m.from, m.to, {
              class: i === options.currentIndex ? "search-match search-match-current" : "search-match",
            }),
          ),
        );
  return { options, decorations, count: matches.length };
}

export const SearchHighlight = Extension.create<SearchHighlightOptions>({
  name: "searchHighlight",
  addOptions() {
    return { searchTerm: "", caseSensitive: false, currentIndex: -1 };
  },
  addProseMirrorPlugins() {
    const initial = { ...this.options };
    return [
      new Plugin<SearchHighlightState>({
        key: searchHighlightPluginKey,
        state: {
          init: (_config, state) => decorate(state.doc, initial),
          apply: (tr, value) => decorate(tr.doc, tr.getMeta(searchHighlightPluginKey) ?? value.options),
        },
        props: {
          decorations: (state) => searchHighlightPluginKey.getState(state)?.decorations,
        },
      }),
    ];
  },
});

export function searchMatchCount(editor: Editor): number {
  return searchHighlightPluginKey.getState(editor.state)?.count ?? 0;
}

// New options for the decorations; returns the number of matches.
export function setSearchOptions(editor: Editor, options: SearchHighlightOptions): number {
  editor.view.dispatch(editor.state.tr.setMeta(searchHighlightPluginKey, { ...options }).setMeta("addToHistory", false));
  return searchMatchCount(editor);
}
