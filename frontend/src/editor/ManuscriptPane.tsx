import { ArrowUp } from "lucide-react";
import { forwardRef, useCallback, useEffect, useImperativeHandle, useMemo, useRef, useState } from "react";
import { grouped, statusLabel } from "../model/labels";
import type { BinderItem, SaveStatus } from "../model/records";
import { saveFailureLabel } from "../model/saveFailure";
import { RichTextEditor, type RichTextEditorHandle, type RichTextEditorProps } from "./RichTextEditor";
import { htmlToStoredText, markdownToHtml } from "../model/storedText";
import { plainModeText, storedAfterPlainEdit } from "../model/plainModeText";
import { STORAGE_KEYS, readText, writeText } from "../host/storageKeys";
import "./manuscriptPane.css";

const BACK_TO_TOP_THRESHOLD = 300;

export type ManuscriptPaneHandle = RichTextEditorHandle;

// Passed to the rich-text editor unchanged.
type EditorPassThrough = Omit<RichTextEditorProps, "content" | "onChange" | "selectedItemId">;

export interface ManuscriptPaneProps extends EditorPassThrough {
  selectedItem?: BinderItem | null;
  content: string;
  selectedWords: number;
  lastSavedAt: string;
  saveStatus: SaveStatus;
  /** The back end's reason for a failed save, while `saveStatus` is "error". */
  saveFailure?: string;
  onTitleChange: (title: string) => void;
  onContentChange: (stored: string) => void;
  compact?: boolean;
}

type EditorMode = "rich" | "plain";

function readMode(): EditorMode {
  return readText(STORAGE_KEYS.editorMode) === "plain" ? "plain" : "rich";
}

function saveStateText(status: SaveStatus, lastSavedAt: string, failure: string): string {
  switch (status) {
    case "saving":
      return " 正在安全落盘...";
    case "saved":
      return "✓ 已保存至物理文件";
    case "error":
      return saveFailureLabel(failure).text;
    default:
      return "自动保存于 " + (lastSavedAt ? new Date(lastSavedAt).toLocaleTimeString("zh-CN", { hour12: false }) : "");
  }
}

export const ManuscriptPane = forwardRef<ManuscriptPaneHandle, ManuscriptPaneProps>(function ManuscriptPane(props, ref) {
  const [mode, setMode] = useState<EditorMode>(readMode);
  const editorRef = useRef<RichTextEditorHandle>(null);
  const scrollAreaRef = useRef<HTMLDivElement>(null);
  const [showBackToTop, setShowBackToTop] = useState(false);
  const item = props.selectedItem ?? null;
  const itemId = item?.id ?? null;

  // The editor's HTML for the stored text, recomputed when the text or the
  // item changes. A text that the editor itself just produced is given back
  // as the editor's own HTML, which saves a conversion of the whole chapter
  // on every keystroke.
  const emitted = useRef<{ stored: string; html: string } | null>(null);
  const content = props.content;
  const html = useMemo(
    () => (emitted.current && emitted.current.stored === content ? emitted.current.html : markdownToHtml(content)),
    [content, itemId],
  );

  const onContentChange = props.onContentChange;
  const onEditorChange = useCallback(
    (editorHtml: string) => {
      const stored = htmlToStoredText(editorHtml);
      emitted.current = { stored, html: editorHtml };
      onContentChange(stored);
    },
    [onContentChange],
  );

  // The plain mode shows the writer's characters, not their references, and
  // writes each edit back into the stored text in place.
  const plainText = useMemo(() => (mode === "plain" ? plainModeText(content) : ""), [mode, content]);
  const onPlainChange = (edited: string) => onContentChange(storedAfterPlainEdit(content, edited));

  useImperativeHandle(
    ref,
    () => ({
      applyDiffToSelection: (oldText, newText) => editorRef.current?.applyDiffToSelection(oldText, newText),
      replaceCurrent: (replacement) => editorRef.current?.replaceCurrent(replacement),
      replaceAll: (replacement) => editorRef.current?.replaceAll(replacement) ?? false,
    }),
    [],
  );

  const switchMode = (next: EditorMode) => {
    setMode(next);
    // Refused by storage, the mode lasts for this pane.
    writeText(STORAGE_KEYS.editorMode, next);
  };

  // Back to top: the window, the scroll area or the editing element. Scroll
  // events do not bubble, but a capturing listener on the scroll area hears
  // those of every element inside it, so an editing element that replaced
  // another (a new editor, the plain mode) is heard without attaching to it.
  useEffect(() => {
    const area = scrollAreaRef.current;
    const editingElement = () => area?.querySelector(".ProseMirror, textarea.manuscript-editor") ?? null;
    const offsets = () => Math.max(window.scrollY, area?.scrollTop ?? 0, editingElement()?.scrollTop ?? 0);
    const check = () => setShowBackToTop(offsets() > BACK_TO_TOP_THRESHOLD);
    window.addEventListener("scroll", check, { passive: true });
    area?.addEventListener("scroll", check, { passive: true, capture: true });
    return () => {
      window.removeEventListener("scroll", check);
      area?.removeEventListener("scroll", check, { capture: true });
    };
  }, []);

  const backToTop = () => {
    window.scrollTo({ top: 0, behavior: "smooth" });
    scrollAreaRef.current?.scrollTo({ top: 0, behavior: "smooth" });
    scrollAreaRef.current?.querySelector(".ProseMirror, textarea.manuscript-editor")?.scrollTo({ top: 0, behavior: "smooth" });
  };

  const status = item?.status ?? "";
  return (
    <div className={"manuscript-pane" + (props.compact ? " compact" : "")}>
      <div className="manuscript-header">
        <input
          className="manuscript-title"
          value={item?.title ?? ""}
          placeholder="无标题章节"
          onChange={(e) => props.onTitleChange(e.target.value)}
        />
        {!props.compact && (
          <div className="manuscript-meta">
            <span
              className={"save-state save-state-" + props.saveStatus}
              data-testid="save-state"
              title={props.saveStatus === "error" ? saveFailureLabel(props.saveFailure ?? "").title || undefined : undefined}
            >
              {props.saveStatus === "saving" && <span className="save-spinner">🔄</span>}
              {saveStateText(props.saveStatus, props.lastSavedAt, props.saveFailure ?? "")}
            </span>
            <span className="word-count">
              {grouped(props.selectedWords)} /{" "}{grouped(item?.targetWordCount ?? 0)} 字
            </span>
          </div>
        )}
        <div className="mode-switch">
          <button type="button" className={mode === "rich" ? "is-active" : ""} onClick={() => switchMode("rich")}>
            ✍️ 富文本
          </button>
          <button type="button" className={mode === "plain" ? "is-active" : ""} onClick={() => switchMode("plain")}>
            🔤 纯文本
          </button>
        </div>
        <span className={"status-pill status-" + (status || "none")}>{item ? statusLabel(status) ?? "" : "未选择"}</span>
      </div>
      <div className="manuscript-scroll" ref={scrollAreaRef}>
        {!item ? (
          <p className="manuscript-empty">请在左侧目录选择一个章节开始写作。</p>
        ) : mode === "rich" ? (
          <RichTextEditor
            ref={editorRef}
            content={html}
            onChange={onEditorChange}
            storyEntities={props.storyEntities}
            onSelectEntity={props.onSelectEntity}
            onViewChange={props.onViewChange}
            selectedItemId={itemId}
            onSelectionTextChange={props.onSelectionTextChange}
            searchTerm={props.searchTerm}
            caseSensitive={props.caseSensitive}
            currentIndex={props.currentIndex}
            onMatchesCountChange={props.onMatchesCountChange}
            editorLineHeight={props.editorLineHeight}
            onLineHeightChange={props.onLineHeightChange}
          />
        ) : (
          <textarea
            className="manuscript-editor"
            value={plainText}
            placeholder="从这里开始写下你的小说章节。"
            onChange={(e) => onPlainChange(e.target.value)}
          />
        )}
      </div>
      <button
        type="button"
        className={"back-to-top" + (showBackToTop ? " is-visible" : "")}
        title="返回顶部"
        aria-hidden={!showBackToTop}
        tabIndex={showBackToTop ? 0 : -1}
        onClick={backToTop}
      >
        <ArrowUp size={18} />
      </button>
    </div>
  );
});
