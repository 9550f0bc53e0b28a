// The header of one split-screen half: which half, its title, what it
// shows, and the lock, swap and expand buttons. The buttons keep their
// clicks to themselves, so using them never makes the half active.
import type { MouseEvent } from "react";
import { Columns2, Lock, LockOpen, Maximize2 } from "lucide-react";
import type { PaneSide, PaneType } from "../model/splitState";

export interface SplitPaneHeaderProps {
  pane: PaneSide;
  type: PaneType;
  onChangeType(type: PaneType): void;
  locked: boolean;
  onToggleLock(): void;
  onSwap(): void;
  onExpand(): void;
  title: string;
}

const TYPE_CHOICES: [PaneType, string][] = [
  ["document", "✍️ 正文撰写"],
  ["entity", "📚 故事设定"],
  ["outline", "📄 大纲随笔"],
];

/** A click handler that does not reach the half around the button. */
const own = (action: () => void) => (e: MouseEvent) => {
  e.stopPropagation();
  action();
};
const keep = (e: MouseEvent) => e.stopPropagation();

export function SplitPaneHeader(props: SplitPaneHeaderProps) {
  const title = props.title || "未加载内容";
  return (
    <div className="split-pane-header">
      <span className="split-pane-badge">{props.pane === "left" ? "左分屏" : "右分屏"}</span>
      <span className="split-pane-title" title={title}>
        {title}
      </span>
      <select
        className="split-pane-type"
        value={props.type}
        aria-label="分屏内容"
        onChange={(e) => props.onChangeType(e.target.value as PaneType)}
      >
        {TYPE_CHOICES.map(([value, label]) => (
          <option key={value} value={value}>
            {label}
          </option>
        ))}
      </select>
      <button
        type="button"
        className={"split-pane-button split-pane-lock" + (props.locked ? " locked" : "")}
        title={props.locked ? "分屏已锁定：点击 Sidebar 绝不跳转此栏" : "分屏未锁定：点击 Sidebar 将自动载入新章节"}
        onMouseDown={keep}
        onClick={own(props.onToggleLock)}
      >
        {props.locked ? <Lock size={14} aria-hidden="true" /> : <LockOpen size={14} aria-hidden="true" />}
      </button>
      <button type="button" className="split-pane-button" title="左右对调" onMouseDown={keep} onClick={own(props.onSwap)}>
        <Columns2 size={14} aria-hidden="true" />
      </button>
      <button
        type="button"
        className="split-pane-button"
        title="聚焦此栏 / 恢复均分"
        onMouseDown={keep}
        onClick={own(props.onExpand)}
      >
        <Maximize2 size={14} aria-hidden="true" />
      </button>
    </div>
  );
}
