// What a render of the editor's parent costs the editor: the parent renders
// on every key (the word count) and on every save status, and none of those
// renders may make the editor apply its options and redraw the chapter.
import type { Editor } from "@tiptap/core";
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { RichTextEditor, type RichTextEditorProps } from "./RichTextEditor";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLDivElement;
let root: Root;
afterEach(() => {
  act(() => root?.unmount());
  host?.remove();
});

// New callbacks on every call, as the parent passes them.
const props = (content: string, extra: Partial<RichTextEditorProps> = {}): RichTextEditorProps => ({
  content,
  onChange: () => {},
  storyEntities: [],
  onSelectEntity: () => {},
  onViewChange: () => {},
  selectedItemId: "ch-1",
  searchTerm: "",
  caseSensitive: false,
  currentIndex: -1,
  ...extra,
});

function mount(content: string): Editor {
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  act(() => root.render(<RichTextEditor {...props(content)} />));
  const dom = host.querySelector(".ProseMirror") as (HTMLElement & { editor?: Editor }) | null;
  if (!dom?.editor) throw new Error("no editor in the page");
  return dom.editor;
}

// Counts the editor view's state and prop updates from now on.
function countUpdates(editor: Editor): { states: number; props: number } {
  const counts = { states: 0, props: 0 };
  const view = editor.view;
  const updateState = view.updateState.bind(view);
  const setProps = view.setProps.bind(view);
  view.updateState = (state) => {
    counts.states += 1;
    updateState(state);
  };
  view.setProps = (next) => {
    counts.props += 1;
    setProps(next);
  };
  return counts;
}

describe("RichTextEditor renders", () => {
  it("a parent render with new callbacks leaves the editor's view alone", () => {
    const editor = mount("<p>第一段</p>");
    const counts = countUpdates(editor);
    for (let i = 0; i < 3; i++) act(() => root.render(<RichTextEditor {...props("<p>第一段</p>")} />));
    expect(counts).toEqual({ states: 0, props: 0 });
    expect(editor.getText()).toBe("第一段");
  });

  it("the text of the latest key, given back while the writer types, is not applied again", () => {
    const editor = mount("<p>第一段</p>");
    act(() => {
      editor.commands.focus("end");
      editor.commands.insertContent("又");
    });
    const counts = countUpdates(editor);
    act(() => root.render(<RichTextEditor {...props(editor.getHTML())} />));
    expect(counts).toEqual({ states: 0, props: 0 });
    expect(editor.getText()).toBe("第一段又");
  });

  it("a text changed from outside still reaches the editor", () => {
    const editor = mount("<p>第一段</p>");
    act(() => root.render(<RichTextEditor {...props("<p>别处改过</p>")} />));
    expect(editor.getText()).toBe("别处改过");
  });
});
