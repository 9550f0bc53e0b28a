// The new-project and rename dialog.
import { useEffect, useRef } from "react";
import { Overlay } from "./Overlay";

export type ProjectNameMode = "create" | "rename";

export interface ProjectNameDialogProps {
  mode: ProjectNameMode;
  value: string;
  /** Shown in create mode inside the desktop host; "" when no data root is set. */
  dataRoot: string | null;
  onChange(value: string): void;
  onConfirm(): void;
  onClose(): void;
}

export function ProjectNameDialog(props: ProjectNameDialogProps) {
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => input.current?.focus(), []);
  const blank = props.value.trim() === "";
  const heading = props.mode === "create" ? "✨ 创建新小说" : "📝 修改小说名称";
  return (
    <Overlay label={heading} onOutsideClick={props.onClose} className="project-name-dialog">
      <h2 className="dialog-heading">{heading}</h2>
      <label className="dialog-field">
        <span>小说书名</span>
        <input
          ref={input}
          value={props.value}
          placeholder="请输入小说名称..."
          onChange={(e) => props.onChange(e.target.value)}
          onKeyDown={(e) => {
            if (e.nativeEvent.isComposing) return;
            if (e.key === "Enter" && !blank) props.onConfirm();
            if (e.key === "Escape") {
              // Closing the dialog is all this Escape does (zen mode stays on).
              e.stopPropagation();
              props.onClose();
            }
          }}
        />
      </label>
      {props.mode === "create" && props.dataRoot !== null && (
        <div className="dialog-box">
          <div className="dialog-box-label">保存位置</div>
          <div className="dialog-path">{props.dataRoot || "尚未设置数据目录，确认后会先引导您选择。"}</div>
        </div>
      )}
      <div className="dialog-actions">
        <button type="button" className="button-secondary" onClick={props.onClose}>
          取消
        </button>
        <button type="button" className="button-primary" disabled={blank} onClick={props.onConfirm}>
          确认
        </button>
      </div>
    </Overlay>
  );
}
