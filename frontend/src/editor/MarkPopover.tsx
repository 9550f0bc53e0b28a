import type { Editor } from "@tiptap/core";
import { useState } from "react";
import type { StoryEntity } from "../model/records";
import {
  acceptSuggestion,
  deleteMarkedText,
  removeMarkAround,
  setMarkAround,
} from "./editorCommands";
import type { FloatingPosition } from "./floatingPosition";
import { isComposingEnter } from "./ime";

export type PopoverKind = "comment" | "entity" | "aiSuggestion" | "revision";

export interface PopoverState {
  kind: PopoverKind;
  position: FloatingPosition;
  attrs: Record<string, string>;
  text: string;
  revision?: "insertion" | "deletion";
}

export function MarkPopover(props: {
  editor: Editor;
  state: PopoverState;
  storyEntities: StoryEntity[];
  onClose: () => void;
  onAttrsChange: (attrs: Record<string, string>) => void;
  onSelectEntity: (id: string) => void;
  onViewChange: (view: string) => void;
}) {
  const { editor, state } = props;
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState("");
  const style = { left: state.position.left, top: state.position.top };
  const act = (fn: () => void, close = true) => () => {
    fn();
    if (close) props.onClose();
  };

  let body;
  if (state.kind === "comment") {
    const save = () => {
      const trimmed = draft.trim();
      if (trimmed !== "") {
        setMarkAround(editor, "comment", { value: trimmed });
        props.onAttrsChange({ value: trimmed });
      }
      setEditing(false);
    };
    body = (
      <>
        <div className="popover-header">
          💬 批注 <span className="popover-quoted">“{state.text}”</span>
        </div>
        {editing ? (
          <>
            <textarea
              autoFocus
              className="popover-textarea"
              value={draft}
              onChange={(e) => setDraft(e.target.value)}
              onKeyDown={(e) => {
                if (isComposingEnter(e.nativeEvent)) return;
                if (e.key === "Enter" && !e.shiftKey) {
                  e.preventDefault();
                  save();
                } else if (e.key === "Escape") {
                  e.preventDefault();
                  setEditing(false);
                }
              }}
            />
            <div className="popover-actions">
              <button type="button" onClick={() => setEditing(false)}>取消</button>
              <button type="button" className="primary" onClick={save}>保存</button>
            </div>
          </>
        ) : (
          <>
            <div className="popover-comment-text">{state.attrs.value}</div>
            <div className="popover-actions">
              <button type="button" onClick={() => { setDraft(state.attrs.value ?? ""); setEditing(true); }}>修改</button>
              <button type="button" onClick={act(() => removeMarkAround(editor, "comment"))}>删除</button>
            </div>
          </>
        )}
      </>
    );
  } else if (state.kind === "entity") {
    const entity = props.storyEntities.find((e) => e.id === state.attrs.id);
    body = (
      <>
        <div className="popover-header">📚 故事圣经引用</div>
        {entity ? (
          <>
            <div className="popover-entity-name">
              {entity.name}
              {entity.aliases?.length ? <span className="popover-aliases"> ({entity.aliases.join(", ")})</span> : null}
            </div>
            <div className="popover-entity-description">{entity.description || "暂无描述"}</div>
            <div className="popover-actions">
              <button
                type="button"
                className="primary"
                onClick={act(() => {
                  props.onSelectEntity(entity.id);
                  props.onViewChange("bible");
                })}
              >
                📖 前往故事圣经
              </button>
              <button type="button" onClick={act(() => removeMarkAround(editor, "entityMention"))}>断开引用</button>
            </div>
          </>
        ) : (
          <>
            <div className="popover-entity-description">引用实体已在设定库中被删除或移动。</div>
            <div className="popover-actions">
              <button type="button" onClick={act(() => removeMarkAround(editor, "entityMention"))}>清除标记</button>
            </div>
          </>
        )}
      </>
    );
  } else if (state.kind === "aiSuggestion") {
    body = (
      <>
        <div className="popover-header">🤖 AI 润色与润饰建议</div>
        <div className="popover-comment-text">
          建议替换为：
          <br />
          {state.attrs.value}
        </div>
        <div className="popover-actions">
          <button type="button" className="primary" onClick={act(() => acceptSuggestion(editor, state.attrs.value ?? ""))}>
            {" 采纳建议"}
          </button>
          <button type="button" onClick={act(() => removeMarkAround(editor, "aiSuggestion"))}>{" 忽略"}</button>
        </div>
      </>
    );
  } else {
    const name = state.revision ?? "insertion";
    const accept = name === "insertion" ? () => removeMarkAround(editor, name) : () => deleteMarkedText(editor, name);
    const reject = name === "insertion" ? () => deleteMarkedText(editor, name) : () => removeMarkAround(editor, name);
    body = (
      <>
        <div className="popover-header">✍️ 手稿修订审计</div>
        <div className="popover-comment-text">
          检测到作者的<b>{name === "insertion" ? "插入" : "删除"}修订</b>。
        </div>
        <div className="popover-actions">
          <button type="button" className="primary" onClick={act(accept)}>接受修改</button>
          <button type="button" onClick={act(reject)}>拒绝修改</button>
        </div>
      </>
    );
  }

  return (
    <div className={`mark-popover popover-${state.kind}` + (state.position.hidden ? " is-anchor-hidden" : "")} style={style} onMouseDown={(e) => {
      if (!(e.target instanceof HTMLTextAreaElement)) e.preventDefault();
    }}>
      {body}
    </div>
  );
}
