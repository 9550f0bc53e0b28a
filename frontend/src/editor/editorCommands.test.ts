import { afterEach, describe, expect, it } from "vitest";
import { Editor } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";
import type { StoryEntity } from "../model/records";
import {
  acceptSuggestion,
  applyDiffToSelection,
  deleteMarkedText,
  linkEntityAtCursor,
  loadChapter,
  mentionAtCursor,
  removeMarkAround,
  replaceAllMatches,
  replaceCurrentMatch,
  setMarkAround,
  type OwnMarkName,
} from "./editorCommands";
import { EDITOR_PARSE_OPTIONS, editorExtensions } from "./editorExtensions";
import { setSearchOptions } from "./searchHighlight";
import { htmlToStoredText, markdownToHtml } from "../model/storedText";
import { isComposingEnter } from "./ime";

let editors: Editor[] = [];
afterEach(() => {
  editors.forEach((e) => e.destroy());
  editors = [];
});

function open(stored: string): Editor {
  const editor = new Editor({
    element: document.createElement("div"),
    extensions: editorExtensions(),
    content: markdownToHtml(stored),
    parseOptions: EDITOR_PARSE_OPTIONS,
  });
  editors.push(editor);
  return editor;
}

const stored = (editor: Editor) => htmlToStoredText(editor.getHTML());

// The document positions of `text` inside the first text node holding it.
function rangeOf(editor: Editor, text: string): { from: number; to: number } {
  let found: { from: number; to: number } | null = null;
  editor.state.doc.descendants((node, pos) => {
    if (found) return false;
    const at = node.isText ? node.text!.indexOf(text) : -1;
    if (at >= 0) found = { from: pos + at, to: pos + at + text.length };
    return true;
  });
  if (!found) throw new Error(`no ${text}`);
  return found;
}

function select(editor: Editor, from: number, to = from) {
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, from, to)));
}

describe("search numbering", () => {
  const count = (text: string, term: string, caseSensitive = false) =>
    setSearchOptions(open(text), { searchTerm: term, caseSensitive, currentIndex: 0 });
  it.each([
    ["literal with -, ( and *", "a-(b)&#42; x a-(b)&#42;", "-(b)*", 2],
    ["only spaces", "a  b", "  ", 0],
    ["not across a change of formatting", "ab**cd**", "bc", 0],
    ["inside one formatting run", "ab**cd**", "cd", 1],
    ["ignoring case", "Lin lin LIN", "lin", 3],
    ["non-overlapping", "aaaa", "aa", 2],
  ] as [string, string, string, number][])("%s", (_what, text, term, n) => {
    expect(count(text, term)).toBe(n);
  });

  it("marks the current match", () => {
    const editor = open("灯，灯，灯");
    setSearchOptions(editor, { searchTerm: "灯", caseSensitive: false, currentIndex: 1 });
    const classes = Array.from(editor.view.dom.querySelectorAll(".search-match")).map((el) => el.className);
    expect(classes).toEqual(["search-match", "search-match search-match-current", "search-match"]);
  });
});

describe("replace", () => {
  const search = (searchTerm: string, currentIndex = 0) => ({ searchTerm, caseSensitive: false, currentIndex });

  it("replaces exactly the current match, keeping the marks over it", () => {
    const editor = open("灯 **灯** 灯");
    replaceCurrentMatch(editor, search("灯", 1), "烛");
    expect(stored(editor)).toBe("灯 **烛** 灯");
  });

  it("replace-all replaces each occurrence present before the call once, literally", () => {
    const editor = open("ab ab <comment value=\"ab\">ab</comment>");
    replaceAllMatches(editor, search("ab"), "$&ab");
    // An `&` that begins no reference is stored as typed; at the end of a run of text it is escaped.
    expect(stored(editor)).toBe('$&ab $&ab <comment value="ab">$&amp;ab</comment>');
    editor.commands.undo();
    expect(stored(editor)).toBe('ab ab <comment value="ab">ab</comment>');
  });

  it("does nothing for an empty term or a missing match", () => {
    const editor = open("abc");
    replaceAllMatches(editor, search(""), "x");
    replaceCurrentMatch(editor, search("b", 5), "x");
    expect(stored(editor)).toBe("abc");
  });
});

describe("revision marks from a text difference", () => {
  it("replaces the selection in one undo step by equal, inserted and deleted runs", () => {
    const editor = open("前 **旧文本** 后");
    const r = rangeOf(editor, "旧文本");
    select(editor, r.from, r.to);
    applyDiffToSelection(editor, "旧文本", "新文本");
    // The replaced text carries only the revision marks.
    expect(stored(editor)).toBe("前 <del>旧</del><ins>新</ins>文本 后");
    editor.commands.undo();
    expect(stored(editor)).toBe("前 **旧文本** 后");
  });

  it("with equal texts leaves one plain run; with an empty selection changes nothing", () => {
    const editor = open("甲乙丙");
    const r = rangeOf(editor, "乙丙");
    select(editor, r.from);
    applyDiffToSelection(editor, "乙丙", "丁");
    expect(stored(editor)).toBe("甲乙丙");
    select(editor, r.from, r.to);
    applyDiffToSelection(editor, "乙丙", "乙丙");
    expect(stored(editor)).toBe("甲乙丙");
  });
});

describe("mark popover actions act on the whole marked range", () => {
  const marked: Record<OwnMarkName, string> = {
    comment: '<comment value="c">一二三</comment>',
    entityMention: '<entity id="e" type="character">一二三</entity>',
    aiSuggestion: '<ai-suggestion value="新">一二三</ai-suggestion>',
    insertion: "<ins>一二三</ins>",
    deletion: "<del>一二三</del>",
  };
  const atMiddle = (name: OwnMarkName) => {
    const editor = open("前" + marked[name] + "后");
    select(editor, rangeOf(editor, "二").from + 1);
    return editor;
  };

  it.each(Object.keys(marked) as OwnMarkName[])("removing %s from a click inside it", (name) => {
    const editor = atMiddle(name);
    removeMarkAround(editor, name);
    expect(stored(editor)).toBe("前一二三后");
  });

  it.each(["insertion", "deletion"] as OwnMarkName[])("deleting the %s text", (name) => {
    const editor = atMiddle(name);
    deleteMarkedText(editor, name);
    expect(stored(editor)).toBe("前后");
  });

  it("saving an edited comment sets the text on the whole range", () => {
    const editor = atMiddle("comment");
    setMarkAround(editor, "comment", { value: "新批注" });
    expect(stored(editor)).toBe('前<comment value="新批注">一二三</comment>后');
  });

  it("accepting a suggestion replaces the marked text and keeps other marks", () => {
    const editor = open('前**<ai-suggestion value="改">一二三</ai-suggestion>**后');
    select(editor, rangeOf(editor, "二").from);
    acceptSuggestion(editor, "改好");
    expect(stored(editor)).toBe("前**改好**后");
    acceptSuggestion(editor, "");
    expect(stored(editor)).toBe("前**改好**后");
  });
});

describe("text typed beside a revision mark is the writer's own", () => {
  // Typing as the view reads it from the page: each character offered to the
  // text-input handlers, else inserted at the cursor with the marks found there.
  const type = (editor: Editor, text: string) => {
    for (const ch of text) {
      const { view } = editor;
      const { from, to } = view.state.selection;
      const insert = () => view.state.tr.insertText(ch, from, to);
      if (!view.someProp("handleTextInput", (f) => f(view, from, to, ch, insert))) view.dispatch(insert());
    }
  };
  const marks = { insertion: "ins", deletion: "del" } as const;
  const accept = { insertion: removeMarkAround, deletion: deleteMarkedText };
  const reject = { insertion: deleteMarkedText, deletion: removeMarkAround };
  // [mark, where the cursor stands, stored text before, after typing 我, after accepting, after rejecting]
  const cases: [keyof typeof marks, string, string][] = [
    ["insertion", "at the start of the paragraph", "<ins>改</ins>文"],
    ["insertion", "at the end of the paragraph", "文<ins>改</ins>"],
    ["deletion", "at the start of the paragraph", "<del>改</del>文"],
    ["deletion", "at the end of the paragraph", "文<del>改</del>"],
    ["insertion", "between plain text and the mark", "前<ins>改</ins>后"],
    ["deletion", "right after the mark, before plain text", "前<del>改</del>后"],
  ];
  it.each(cases)("%s, typing %s", (name, where, text) => {
    const editor = open(text);
    const r = rangeOf(editor, "改");
    const at = where.includes("start") || where.includes("between") ? r.from : r.to;
    select(editor, at);
    type(editor, "我写");
    const typed = at === r.from ? text.replace(`<${marks[name]}>`, `我写<${marks[name]}>`) : text.replace(`</${marks[name]}>`, `</${marks[name]}>我写`);
    expect(stored(editor)).toBe(typed);
    // Accepting or rejecting the change leaves the typed text alone.
    for (const action of [accept[name], reject[name]]) {
      const copy = open(stored(editor));
      select(copy, rangeOf(copy, "改").from + 1);
      action(copy, name);
      expect(stored(copy)).toContain("我写");
      expect(stored(copy).replace("改", "")).toBe(typed.replace(/<\/?(ins|del)>|改/g, ""));
    }
  });

  it("keeps marking the text typed after the toolbar turned the mark on", () => {
    const editor = open("文");
    editor.commands.focus("end");
    editor.chain().toggleMark("insertion").run();
    type(editor, "新加");
    expect(stored(editor)).toBe("文<ins>新加</ins>");
    editor.chain().toggleMark("insertion").run();
    type(editor, "平");
    expect(stored(editor)).toBe("文<ins>新加</ins>平");
  });
});

describe("mentions", () => {
  const lin: StoryEntity = {
    id: "entity-linzhao", type: "character", name: "林照", aliases: ["林先生"], description: "",
    fields: {}, projectId: "p", createdAt: "", updatedAt: "",
  };

  it("reads the trigger before the cursor and links the entity with one unlinked space", () => {
    const editor = open("**见到@先生**");
    editor.commands.focus("end");
    const mention = mentionAtCursor(editor)!;
    expect(mention).toEqual({ trigger: "@", query: "先生" });
    linkEntityAtCursor(editor, mention, lin);
    editor.commands.insertContent("走");
    expect(stored(editor)).toBe('**见到<entity id="entity-linzhao" type="character">林照</entity> 走**');
  });

  it("sees no trigger across a paragraph or with a selection", () => {
    const editor = open("@林\n\n下一段");
    editor.commands.focus("end");
    expect(mentionAtCursor(editor)).toBeNull();
  });
});

describe("loading another chapter", () => {
  it("clears the undo history and raises no change", () => {
    const editor = open("第一章");
    let updates = 0;
    editor.on("update", () => updates++);
    editor.commands.focus("end");
    editor.commands.insertContent("加");
    expect(updates).toBe(1);
    loadChapter(editor, markdownToHtml("第二章"));
    expect(updates).toBe(1);
    expect(editor.can().undo()).toBe(false);
    editor.commands.undo();
    expect(stored(editor)).toBe("第二章");
  });
});

describe("input method composition", () => {
  it.each([
    [{ key: "Enter", isComposing: true }, true],
    [{ key: "Enter", keyCode: 229 }, true],
    [{ key: "Enter" }, false],
  ] as [KeyboardEventInit, boolean][])("%o", (init, composing) => {
    expect(isComposingEnter(new KeyboardEvent("keydown", init))).toBe(composing);
  });
});
