import type { Editor } from "@tiptap/core";
import { EditorContent, useEditor } from "@tiptap/react";
import type { EditorView } from "@tiptap/pm/view";
import { forwardRef, useCallback, useEffect, useImperativeHandle, useLayoutEffect, useMemo, useRef, useState } from "react";
import { createPortal } from "react-dom";
import type { StoryEntity } from "../model/records";
import { EditorToolbar } from "./EditorToolbar";
import { MarkPopover, type PopoverState } from "./MarkPopover";
import { MentionMenu } from "./MentionMenu";
import { SelectionBubble, type BubbleState } from "./SelectionBubble";
import {
  applyDiffToSelection,
  linkEntityAtCursor,
  loadChapter,
  markedText,
  mentionAtCursor,
  replaceAllMatches,
  replaceContent,
  replaceCurrentMatch,
} from "./editorCommands";
import { EDITOR_PARSE_OPTIONS, editorExtensions } from "./editorExtensions";
import {
  bubblePosition,
  mentionMenuPosition,
  popoverPosition,
  type Bounds,
  type Caret,
  type FloatingPosition,
} from "./floatingPosition";
import { isComposingEnter } from "./ime";
import { matchingEntities, type MentionQuery } from "./mention";
import { findMatches } from "./searchMatches";
import { searchMatchCount, setSearchOptions } from "./searchHighlight";
import { htmlToStoredText, markdownToHtml } from "../model/storedText";
import { STORAGE_KEYS, readFlag, writeFlag } from "../host/storageKeys";
import "./editor.css";

export interface RichTextEditorHandle {
  applyDiffToSelection(oldText: string, newText: string): void;
  replaceCurrent(replacement: string): void;
  /** True when an editor took the call (a pane in plain mode has none). */
  replaceAll(replacement: string): boolean;
}

export interface RichTextEditorProps {
  content: string;
  onChange: (html: string) => void;
  storyEntities: StoryEntity[];
  onSelectEntity: (id: string) => void;
  onViewChange: (view: string) => void;
  selectedItemId: string | null;
  onSelectionTextChange?: (text: string) => void;
  searchTerm: string;
  caseSensitive: boolean;
  currentIndex: number;
  onMatchesCountChange?: (count: number) => void;
  editorLineHeight?: string;
  onLineHeightChange?: (value: string) => void;
}

interface MentionMenuState extends MentionQuery {
  highlighted: number;
  position: FloatingPosition;
}

const HIDDEN_BUBBLE: BubbleState = { visible: false, position: { left: 0, top: 0 }, mode: "none", input: "" };


function caretOf(editor: Editor): Caret {
  const c = editor.view.coordsAtPos(editor.state.selection.from);
  return { left: c.left, top: c.top, bottom: c.bottom };
}

// The visible part of the text's scrolling region, under the toolbar that
// sticks to its top; none when the editor stands in no such region.
function textBounds(root: HTMLElement | null): Bounds | undefined {
  const region = root?.closest(".manuscript-scroll");
  if (!root || !region) return undefined;
  const r = region.getBoundingClientRect();
  const toolbar = root.querySelector(".editor-toolbar")?.getBoundingClientRect();
  return { left: r.left, right: r.right, top: Math.max(r.top, toolbar?.bottom ?? r.top), bottom: r.bottom };
}

// The editor's HTML and a stored-text form of it describe the same chapter
// when they read back alike.
function sameChapter(editor: Editor, html: string): boolean {
  const current = editor.getHTML();
  return current === html || markdownToHtml(htmlToStoredText(current)) === html;
}

export const RichTextEditor = forwardRef<RichTextEditorHandle, RichTextEditorProps>(function RichTextEditor(props, ref) {
  // The latest props, for the editor's callbacks, which are bound once.
  const propsRef = useRef(props);
  propsRef.current = props;

  const [bubble, setBubble] = useState<BubbleState>(HIDDEN_BUBBLE);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [popover, setPopover] = useState<PopoverState | null>(null);
  const [menu, setMenu] = useState<MentionMenuState | null>(null);
  const menuRef = useRef<MentionMenuState | null>(null);
  menuRef.current = menu;
  const [firstLineIndent, setFirstLineIndent] = useState(() => readFlag(STORAGE_KEYS.editorFirstLineIndent));

  const updateMention = useCallback((editor: Editor) => {
    const mention = mentionAtCursor(editor);
    if (!mention) {
      if (menuRef.current) setMenu(null);
      return;
    }
    const prev = menuRef.current;
    const next: MentionMenuState = {
      ...mention,
      highlighted: 0,
      position: mentionMenuPosition(caretOf(editor), textBounds(rootRef.current)),
    };
    if (prev && prev.trigger === next.trigger && prev.query === next.query) return;
    setMenu(next);
  }, []);

  const pickEntity = useCallback((editor: Editor, entity: StoryEntity) => {
    const m = menuRef.current;
    if (!m) return;
    linkEntityAtCursor(editor, m, entity);
    setMenu(null);
  }, []);

  const menuRows = (m: MentionMenuState | null) => (m ? matchingEntities(propsRef.current.storyEntities, m.query) : []);

  const onSelectionChange = useCallback(
    (editor: Editor) => {
      const { selection, doc } = editor.state;
      if (!selection.empty) {
        const position = bubblePosition(caretOf(editor), textBounds(rootRef.current));
        setBubble({ visible: true, position, mode: "none", input: "" });
      } else {
        setBubble((b) => (b.visible || b.mode !== "none" || b.input ? HIDDEN_BUBBLE : b));
      }
      setPickerOpen(false);

      const text = selection.empty ? "" : doc.textBetween(selection.from, selection.to, " ");
      queueMicrotask(() => propsRef.current.onSelectionTextChange?.(text));

      const open = (kind: PopoverState["kind"], attrs: Record<string, string>, markName: Parameters<typeof markedText>[1], revision?: "insertion" | "deletion") =>
        setPopover({
          kind,
          attrs,
          revision,
          position: popoverPosition(caretOf(editor), textBounds(rootRef.current)),
          text: markedText(editor, markName),
        });
      if (editor.isActive("comment")) open("comment", editor.getAttributes("comment"), "comment");
      else if (editor.isActive("entityMention")) open("entity", editor.getAttributes("entityMention"), "entityMention");
      else if (editor.isActive("aiSuggestion")) open("aiSuggestion", editor.getAttributes("aiSuggestion"), "aiSuggestion");
      else if (editor.isActive("insertion")) open("revision", {}, "insertion", "insertion");
      else if (editor.isActive("deletion")) open("revision", {}, "deletion", "deletion");
      else setPopover((p) => (p ? null : p));

      updateMention(editor);
    },
    [updateMention],
  );

  // The options the editor is made with stay the same objects from render to
  // render: the editor compares them on every render, and any that differs
  // (a new extension list, new editor props, the text of the latest key)
  // makes it apply them again and redraw the whole chapter's decorations.
  // A later text reaches the editor through the effects below.
  const [extensions] = useState(editorExtensions);
  const [initialContent] = useState(props.content);
  const editorProps = useMemo(
    () => ({
      handleKeyDown: (view: EditorView, event: KeyboardEvent) => {
        const m = menuRef.current;
        if (!m || view.composing || isComposingEnter(event)) return false;
        const rows = menuRows(m);
        if (event.key === "ArrowDown" || event.key === "ArrowUp") {
          const n = rows.length;
          if (n > 0) {
            const step = event.key === "ArrowDown" ? 1 : -1;
            setMenu({ ...m, highlighted: (m.highlighted + step + n) % n });
          }
          return true;
        }
        if (event.key === "Enter") {
          const entity = rows[m.highlighted];
          if (entity && editorRef.current) pickEntity(editorRef.current, entity);
          return true;
        }
        if (event.key === "Escape") {
          setMenu(null);
          return true;
        }
        return false;
      },
    }),
    [pickEntity],
  );
  const editor = useEditor({
    extensions,
    content: initialContent,
    parseOptions: EDITOR_PARSE_OPTIONS,
    immediatelyRender: true,
    shouldRerenderOnTransaction: false,
    onUpdate: ({ editor: e }) => {
      queueMicrotask(() => {
        if (!e.isDestroyed) propsRef.current.onChange(e.getHTML());
      });
      updateMention(e);
    },
    onSelectionUpdate: ({ editor: e }) => onSelectionChange(e),
    // The selection outlives the focus, but the bubble over it does not: once
    // the writer is elsewhere (the outline, a dialog of the window), it goes.
    // Focus moving into the editor's own toolbar, bubble or popovers keeps it.
    onBlur: ({ event }) => {
      const next = event.relatedTarget;
      if (next instanceof Node && (rootRef.current?.contains(next) || floatingRef.current?.contains(next))) return;
      setBubble((b) => (b.visible ? HIDDEN_BUBBLE : b));
      setPickerOpen(false);
    },
    editorProps,
  });
  const editorRef = useRef<Editor | null>(editor);
  const rootRef = useRef<HTMLDivElement>(null);
  const floatingRef = useRef<HTMLDivElement>(null);
  editorRef.current = editor;

  // The bubble, the popover and the menu follow the text when it scrolls or
  // the window changes size, and hide while their place is out of view.
  const floating = bubble.visible || popover !== null || menu !== null;
  useEffect(() => {
    if (!editor || !floating) return;
    let frame = 0;
    const follow = () => {
      frame = 0;
      if (editor.isDestroyed) return;
      const caret = caretOf(editor);
      const bounds = textBounds(rootRef.current);
      setBubble((b) => (b.visible ? { ...b, position: bubblePosition(caret, bounds) } : b));
      setPopover((p) => (p ? { ...p, position: popoverPosition(caret, bounds) } : p));
      setMenu((m) => (m ? { ...m, position: mentionMenuPosition(caret, bounds) } : m));
    };
    const schedule = () => {
      if (frame === 0) frame = requestAnimationFrame(follow);
    };
    window.addEventListener("scroll", schedule, { capture: true, passive: true });
    window.addEventListener("resize", schedule);
    return () => {
      if (frame !== 0) cancelAnimationFrame(frame);
      window.removeEventListener("scroll", schedule, { capture: true });
      window.removeEventListener("resize", schedule);
    };
  }, [editor, floating]);

  // Another chapter is loaded into the same editor, focus or not.
  const shownItemRef = useRef(props.selectedItemId);
  const justLoadedRef = useRef(false);
  useLayoutEffect(() => {
    if (!editor || shownItemRef.current === props.selectedItemId) return;
    shownItemRef.current = props.selectedItemId;
    loadChapter(editor, props.content);
    justLoadedRef.current = true;
    setMenu(null);
    setPopover(null);
    setBubble(HIDDEN_BUBBLE);
  }, [editor, props.selectedItemId, props.content]);

  // The same chapter changed from outside. Ignored while the writer types, so
  // the parent's conversion of each keystroke never moves the cursor. Runs
  // right after every chapter load too, and then there is nothing to compare:
  // the editor holds exactly this text (comparing serialises the whole
  // chapter, which costs hundreds of milliseconds for a very long one).
  useLayoutEffect(() => {
    const justLoaded = justLoadedRef.current;
    justLoadedRef.current = false;
    if (justLoaded || !editor || editor.isDestroyed || editor.view.hasFocus()) return;
    if (!sameChapter(editor, props.content)) replaceContent(editor, props.content);
  }, [editor, props.content, props.selectedItemId]);

  // Search decorations and the number of matches. The decorations follow
  // every transaction; a new text only needs the count reported again.
  const { searchTerm, caseSensitive, currentIndex } = props;
  useEffect(() => {
    if (!editor || editor.isDestroyed) return;
    propsRef.current.onMatchesCountChange?.(setSearchOptions(editor, { searchTerm, caseSensitive, currentIndex }));
  }, [editor, searchTerm, caseSensitive, currentIndex]);
  useEffect(() => {
    if (!editor || editor.isDestroyed) return;
    propsRef.current.onMatchesCountChange?.(searchMatchCount(editor));
  }, [editor, props.content, props.selectedItemId]);

  // Bring the current match to the middle of the view.
  useEffect(() => {
    if (!editor || editor.isDestroyed || currentIndex < 0 || searchTerm === "") return;
    try {
      const match = findMatches(editor.state.doc, searchTerm, caseSensitive)[currentIndex];
      if (!match) return;
      const { node } = editor.view.domAtPos(match.from);
      const el = node instanceof Element ? node : node.parentElement;
      el?.scrollIntoView({ behavior: "smooth", block: "center" });
    } catch (err) {
      console.error("Failed to smooth-scroll search match:", err);
    }
  }, [editor, currentIndex, searchTerm, caseSensitive]);

  const toggleIndent = useCallback(() => {
    setFirstLineIndent((on) => {
      // Refused by storage, the choice lasts for this session.
      writeFlag(STORAGE_KEYS.editorFirstLineIndent, !on);
      return !on;
    });
  }, []);

  useImperativeHandle(
    ref,
    () => ({
      applyDiffToSelection(oldText, newText) {
        if (editor && !editor.isDestroyed) applyDiffToSelection(editor, oldText, newText);
      },
      replaceCurrent(replacement) {
        if (editor && !editor.isDestroyed) replaceCurrentMatch(editor, propsRef.current, replacement);
      },
      replaceAll(replacement) {
        if (!editor || editor.isDestroyed) return false;
        replaceAllMatches(editor, propsRef.current, replacement);
        return true;
      },
    }),
    [editor],
  );

  if (!editor) {
    return <div className="manuscript-editor editor-loading">🔄 正在装载富文本排版引擎...</div>;
  }

  return (
    <div ref={rootRef} className={"rich-text-editor" + (firstLineIndent ? " has-first-line-indent" : "")}>
      <EditorToolbar
        editor={editor}
        lineHeight={props.editorLineHeight ?? "2.0"}
        onLineHeightChange={props.onLineHeightChange}
        firstLineIndent={firstLineIndent}
        onFirstLineIndentToggle={toggleIndent}
      />
      <EditorContent editor={editor} className="editor-surface" />
      {createPortal(
        <div ref={floatingRef}>
          <SelectionBubble
            editor={editor}
            state={bubble}
            onChange={(next) => setBubble((b) => ({ ...b, ...next }))}
            pickerOpen={pickerOpen}
            onPickerToggle={() => setPickerOpen((o) => !o)}
            storyEntities={props.storyEntities}
          />
          {popover && (
            <MarkPopover
              key={`${popover.kind}:${popover.text}`}
              editor={editor}
              state={popover}
              storyEntities={props.storyEntities}
              onClose={() => setPopover(null)}
              onAttrsChange={(attrs) => setPopover((p) => (p ? { ...p, attrs } : p))}
              onSelectEntity={props.onSelectEntity}
              onViewChange={props.onViewChange}
            />
          )}
          {menu && (
            <MentionMenu
              position={menu.position}
              rows={menuRows(menu)}
              highlighted={menu.highlighted}
              onHighlight={(i) => setMenu((m) => (m ? { ...m, highlighted: i } : m))}
              onPick={(entity) => pickEntity(editor, entity)}
            />
          )}
        </div>,
        document.body,
      )}
    </div>
  );
});
