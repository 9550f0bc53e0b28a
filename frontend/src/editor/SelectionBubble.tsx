import type { Editor } from "@tiptap/core";
import { Bold, Eraser, Highlighter, Italic, Link2, MessageSquarePlus, Sparkles } from "lucide-react";
import type { StoryEntity } from "../model/records";
import { HighlightSwatches, activeHighlightColor } from "./EditorToolbar";
import type { FloatingPosition } from "./floatingPosition";
import { isComposingEnter } from "./ime";

export type BubbleMode = "none" | "comment" | "aiSuggestion";

export interface BubbleState {
  visible: boolean;
  position: FloatingPosition;
  mode: BubbleMode;
  input: string;
}

const keepSelection = (e: React.MouseEvent) => e.preventDefault();

export function SelectionBubble(props: {
  editor: Editor;
  state: BubbleState;
  onChange: (next: Partial<BubbleState>) => void;
  pickerOpen: boolean;
  onPickerToggle: () => void;
  storyEntities: StoryEntity[];
}) {
  const { editor, state } = props;
  if (!state.visible) return null;
  const run = () => editor.chain().focus();

  const apply = () => {
    if (state.input.trim() !== "") {
      const name = state.mode === "comment" ? "comment" : "aiSuggestion";
      run().setMark(name, { value: state.input }).run();
    }
    props.onChange({ mode: "none", input: "" });
  };
  const cancel = () => props.onChange({ mode: "none", input: "" });

  const style = { left: state.position.left, top: state.position.top };
  return (
    <div className={"selection-bubble" + (state.position.hidden ? " is-anchor-hidden" : "")} style={style} onMouseDown={(e) => {
      // Pressing on the bubble keeps the editor's selection; inputs still take clicks.
      if (!(e.target instanceof HTMLInputElement)) e.preventDefault();
    }}>
      {state.mode === "none" ? (
        <>
          <button type="button" title="加粗" onMouseDown={keepSelection} onClick={() => run().toggleBold().run()}>
            <Bold size={15} />
          </button>
          <button type="button" title="斜体" onMouseDown={keepSelection} onClick={() => run().toggleItalic().run()}>
            <Italic size={15} />
          </button>
          <button
            type="button"
            title="清除格式"
            onMouseDown={keepSelection}
            onClick={() => run().unsetAllMarks().clearNodes().run()}
          >
            <Eraser size={15} />
          </button>
          <span className="bubble-group">
            <button type="button" title="标记高亮 (默认黄色)" onMouseDown={keepSelection} onClick={() => run().toggleHighlight().run()}>
              <Highlighter size={15} />
            </button>
            <HighlightSwatches editor={editor} activeColor={activeHighlightColor(editor)} />
          </span>
          <button type="button" title="添加批注" onMouseDown={keepSelection} onClick={() => props.onChange({ mode: "comment", input: "" })}>
            <MessageSquarePlus size={15} />
          </button>
          <button type="button" title="关联角色/设定" onMouseDown={keepSelection} onClick={props.onPickerToggle}>
            <Link2 size={15} />
          </button>
          <button
            type="button"
            title="AI 建议"
            onMouseDown={keepSelection}
            onClick={() => props.onChange({ mode: "aiSuggestion", input: "" })}
          >
            <Sparkles size={15} />
          </button>
        </>
      ) : (
        <>
          <input
            autoFocus
            className="bubble-input"
            style={{ width: state.mode === "comment" ? 160 : 220 }}
            placeholder={state.mode === "comment" ? "输入批注内容..." : "输入 AI 建议提示..."}
            value={state.input}
            onChange={(e) => props.onChange({ input: e.target.value })}
            onKeyDown={(e) => {
              if (isComposingEnter(e.nativeEvent)) return;
              if (e.key === "Enter") {
                e.preventDefault();
                apply();
              } else if (e.key === "Escape") {
                e.preventDefault();
                cancel();
              }
            }}
          />
          <button type="button" onClick={apply}>
            确定
          </button>
          <button type="button" onClick={cancel}>
            取消
          </button>
        </>
      )}
      {props.pickerOpen && state.mode === "none" && (
        <div className="entity-picker">
          <div className="entity-picker-title">📚 选择关联的设定</div>
          {props.storyEntities.length === 0 ? (
            <div className="entity-picker-empty">设定库暂无角色或地点。请先去设定库创建。</div>
          ) : (
            props.storyEntities.map((entity) => (
              <button
                type="button"
                key={entity.id}
                className="entity-picker-row"
                onMouseDown={keepSelection}
                onClick={() => {
                  run().setMark("entityMention", { id: entity.id, type: entity.type }).run();
                  props.onPickerToggle();
                }}
              >
                {entity.type === "character" ? "👤" : "📍"} {entity.name}
              </button>
            ))
          )}
        </div>
      )}
    </div>
  );
}
