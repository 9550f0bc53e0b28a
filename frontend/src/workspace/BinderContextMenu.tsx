// The context menu of one outline row. Each entry runs its callback and
// closes the menu; presses inside the menu never reach the window, whose
// listeners close it.
import type { ReactNode, SyntheticEvent } from "react";
import { ArrowDown, ArrowUp, Book, Check, Copy, FilePlus, FileText, FolderPlus, Pen, Trash2 } from "lucide-react";
import { countDescendants } from "../model/binderTree";
import { binderTypeLabel, statusLabel } from "../model/labels";
import type { BinderItem, BinderStatus } from "../model/records";

export const STATUS_ORDER: BinderStatus[] = ["idea", "todo", "draft", "revising", "done"];

/** The outline edits the menu and the sidebar's header call. */
export interface BinderMenuActions {
  onAddChapter: (referenceId?: string | null) => void;
  onAddScene?: (referenceId?: string | null) => void;
  onAddNote?: () => void;
  onRenameItem?: (id: string) => void;
  onDuplicateItem?: (id: string) => void;
  onMoveItem?: (id: string, direction: "up" | "down") => void;
  onSetItemStatus?: (id: string, status: BinderStatus) => void;
  onToggleIncludeInCompile?: (id: string) => void;
  onDeleteItem?: (id: string) => void;
}

interface Props {
  item: BinderItem;
  binder: BinderItem[];
  left: number;
  top: number;
  actions: BinderMenuActions;
  onExpand: (id: string) => void;
  onClose: () => void;
}

const keepInside = (event: SyntheticEvent) => event.stopPropagation();

export function BinderContextMenu({ item, binder, left, top, actions, onExpand, onClose }: Props) {
  const run = (effect: () => void) => () => {
    effect();
    onClose();
  };
  const entry = (label: ReactNode, icon: ReactNode, effect: () => void, className = "") => (
    <button type="button" className={`menu-entry ${className}`} onClick={run(effect)}>
      {icon}
      <span>{label}</span>
    </button>
  );
  const descendants = countDescendants(item.id, binder);
  const label = binderTypeLabel(item.type);

  return (
    <div
      className="binder-menu"
      role="menu"
      style={{ left, top }}
      onClick={keepInside}
      onMouseDown={keepInside}
      onPointerDown={keepInside}
      onContextMenu={(event) => {
        event.preventDefault();
        event.stopPropagation();
      }}
    >
      <div className="menu-title">
        <strong>{item.title}</strong>
        <small>{label}</small>
      </div>
      {item.type === "volume" &&
        actions.onAddScene &&
        entry("在此分卷下新建单元", <FolderPlus size={14} />, () => {
          onExpand(item.id);
          actions.onAddScene?.(item.id);
        })}
      {item.type === "scene" &&
        entry("在此单元下新建章节", <Book size={14} />, () => {
          onExpand(item.id);
          actions.onAddChapter(item.id);
        })}
      {item.type === "chapter" && entry("在同一单元新建下一章", <Book size={14} />, () => actions.onAddChapter(item.parentId))}
      {item.type === "note" && actions.onAddNote && entry("新建灵感/资料笔记", <FilePlus size={14} />, () => actions.onAddNote?.())}
      <hr />
      {actions.onRenameItem && entry("重命名", <Pen size={14} />, () => actions.onRenameItem?.(item.id))}
      {actions.onDuplicateItem &&
        entry(item.type === "chapter" ? "复制章节与正文" : "复制此节点", <Copy size={14} />, () => actions.onDuplicateItem?.(item.id))}
      {actions.onMoveItem && (
        <div className="menu-pair">
          {entry("上移", <ArrowUp size={14} />, () => actions.onMoveItem?.(item.id, "up"))}
          {entry("下移", <ArrowDown size={14} />, () => actions.onMoveItem?.(item.id, "down"))}
        </div>
      )}
      {actions.onSetItemStatus && (
        <>
          <hr />
          <div className="menu-status-grid">
            {STATUS_ORDER.map((status) => (
              <button
                key={status}
                type="button"
                className={`menu-status${item.status === status ? " active" : ""}`}
                onClick={run(() => actions.onSetItemStatus?.(item.id, status))}
              >
                {item.status === status && <Check size={12} />}
                {statusLabel(status)}
              </button>
            ))}
          </div>
        </>
      )}
      {actions.onToggleIncludeInCompile &&
        entry(item.includeInCompile === false ? "加入导出范围" : "从导出中排除", <FileText size={14} />, () =>
          actions.onToggleIncludeInCompile?.(item.id),
        )}
      {actions.onDeleteItem && (
        <div className="menu-danger-zone">
          <hr />
          {entry(
            `删除${label}${descendants > 0 ? `及 ${descendants} 个下级` : ""}`,
            <Trash2 size={14} />,
            () => actions.onDeleteItem?.(item.id),
            "danger",
          )}
        </div>
      )}
    </div>
  );
}
