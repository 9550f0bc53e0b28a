import type { Editor } from "@tiptap/core";
import { useEditorState } from "@tiptap/react";
import {
  Bold,
  Eraser,
  Heading1,
  Heading2,
  Heading3,
  Highlighter,
  IndentIncrease,
  Italic,
  Quote,
  Redo2,
  SquareMinus,
  SquarePlus,
  Undo2,
} from "lucide-react";
import { memo, type ReactNode } from "react";
import { shortcut } from "../host/platform";

export const HIGHLIGHT_SWATCHES: { color: string; title: string }[] = [
  { color: "#fecaca", title: "红粉高亮" },
  { color: "#fef08a", title: "鹅黄高亮" },
  { color: "#bfdbfe", title: "蔚蓝高亮" },
];

export const LINE_HEIGHT_CHOICES: { value: string; label: string }[] = [
  { value: "1.6", label: "1.6 (紧凑)" },
  { value: "1.8", label: "1.8 (舒适)" },
  { value: "2.0", label: "2.0 (常规)" },
  { value: "2.2", label: "2.2 (宽敞)" },
];

// Buttons keep the editor's selection: a press does not take the focus.
const keepSelection = (e: React.MouseEvent) => e.preventDefault();

function ToolButton(props: {
  title: string;
  active?: boolean;
  disabled?: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className={"editor-tool" + (props.active ? " is-active" : "")}
      title={props.title}
      disabled={props.disabled}
      onMouseDown={keepSelection}
      onClick={props.onClick}
    >
      {props.children}
    </button>
  );
}

export function HighlightSwatches({ editor, activeColor }: { editor: Editor; activeColor: string | null }) {
  return (
    <>
      {HIGHLIGHT_SWATCHES.map((s) => (
        <ToolButton
          key={s.color}
          title={s.title}
          onClick={() => {
            const chain = editor.chain().focus();
            if (activeColor === s.color) chain.unsetHighlight().run();
            else chain.setHighlight({ color: s.color }).run();
          }}
        >
          <span
            className={"swatch-dot" + (activeColor === s.color ? " is-active" : "")}
            style={{ backgroundColor: s.color }}
          />
        </ToolButton>
      ))}
    </>
  );
}

export function activeHighlightColor(editor: Editor): string | null {
  if (!editor.isActive("highlight")) return null;
  const color = editor.getAttributes("highlight").color;
  return typeof color === "string" && color ? color : null;
}

// Re-rendered by its own editor state only, not by every keystroke of the parent.
export const EditorToolbar = memo(function EditorToolbar(props: {
  editor: Editor;
  lineHeight: string;
  onLineHeightChange?: (value: string) => void;
  firstLineIndent: boolean;
  onFirstLineIndentToggle: () => void;
}) {
  const { editor } = props;
  const s = useEditorState({
    editor,
    selector: ({ editor: e }) => ({
      h1: e.isActive("heading", { level: 1 }),
      h2: e.isActive("heading", { level: 2 }),
      h3: e.isActive("heading", { level: 3 }),
      bold: e.isActive("bold"),
      italic: e.isActive("italic"),
      highlight: e.isActive("highlight") && !activeHighlightColor(e),
      color: activeHighlightColor(e),
      quote: e.isActive("blockquote"),
      insertion: e.isActive("insertion"),
      deletion: e.isActive("deletion"),
      canUndo: e.can().undo(),
      canRedo: e.can().redo(),
    }),
  });
  const run = () => editor.chain().focus();
  return (
    <div className="editor-toolbar" role="toolbar">
      <ToolButton title="一级标题" active={s.h1} onClick={() => run().toggleHeading({ level: 1 }).run()}>
        <Heading1 size={16} />
      </ToolButton>
      <ToolButton title="二级标题" active={s.h2} onClick={() => run().toggleHeading({ level: 2 }).run()}>
        <Heading2 size={16} />
      </ToolButton>
      <ToolButton title="三级标题" active={s.h3} onClick={() => run().toggleHeading({ level: 3 }).run()}>
        <Heading3 size={16} />
      </ToolButton>
      <span className="editor-divider" />
      <ToolButton title={`加粗 (${shortcut("B")})`} active={s.bold} onClick={() => run().toggleBold().run()}>
        <Bold size={16} />
      </ToolButton>
      <ToolButton title={`斜体 (${shortcut("I")})`} active={s.italic} onClick={() => run().toggleItalic().run()}>
        <Italic size={16} />
      </ToolButton>
      <ToolButton title="标记高亮 (默认黄色)" active={s.highlight} onClick={() => run().toggleHighlight().run()}>
        <Highlighter size={16} />
      </ToolButton>
      <HighlightSwatches editor={editor} activeColor={s.color} />
      <ToolButton title="清除所选文字格式" onClick={() => run().unsetAllMarks().clearNodes().run()}>
        <Eraser size={16} />
      </ToolButton>
      <span className="editor-divider" />
      {props.onLineHeightChange && (
        <label className="editor-line-height">
          ↕️ 行距:
          <select
            value={props.lineHeight || "2.0"}
            onChange={(e) => props.onLineHeightChange?.(e.target.value)}
          >
            {LINE_HEIGHT_CHOICES.map((c) => (
              <option key={c.value} value={c.value}>
                {c.label}
              </option>
            ))}
          </select>
        </label>
      )}
      <ToolButton title="首行缩进 (2em)" active={props.firstLineIndent} onClick={props.onFirstLineIndentToggle}>
        <IndentIncrease size={16} />
      </ToolButton>
      <span className="editor-divider" />
      <ToolButton title="引用段落" active={s.quote} onClick={() => run().toggleBlockquote().run()}>
        <Quote size={16} />
      </ToolButton>
      <span className="editor-divider" />
      <ToolButton title="修订：插入痕迹" active={s.insertion} onClick={() => run().toggleMark("insertion").run()}>
        <SquarePlus size={16} /> 增加
      </ToolButton>
      <ToolButton title="修订：删除痕迹" active={s.deletion} onClick={() => run().toggleMark("deletion").run()}>
        <SquareMinus size={16} /> 删除
      </ToolButton>
      <span className="editor-divider" />
      <ToolButton title={`撤销 (${shortcut("Z")})`} disabled={!s.canUndo} onClick={() => run().undo().run()}>
        <Undo2 size={16} />
      </ToolButton>
      <ToolButton title={`重做 (${shortcut("Shift+Z")})`} disabled={!s.canRedo} onClick={() => run().redo().run()}>
        <Redo2 size={16} />
      </ToolButton>
    </div>
  );
});
