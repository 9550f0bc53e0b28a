// One row of the outline sidebar. Rows are memoised: a keystroke changes
// the counts of one chapter and its parents, and only those rows draw again,
// however many chapters the book has. Every prop is a plain value or a
// callback that stays the same from one render of the sidebar to the next.
import { memo, type MouseEvent } from "react";
import { BookOpen, ChevronDown, ChevronRight, Ellipsis, FilePlus, Folder, FolderOpen } from "lucide-react";
import { rowIndent } from "../model/binderTree";
import { binderTypeLabel, grouped, statusLabel } from "../model/labels";
import type { BinderItem } from "../model/records";


export interface BinderRowProps {
  item: BinderItem;
  depth: number;
  active: boolean;
  /** The row can be collapsed (a volume or unit with children). */
  disclosure: boolean;
  collapsed: boolean;
  words: number;
  onClick: (itemId: string, disclosure: boolean) => void;
  /** Opens the row's menu at (x, y) in window coordinates. */
  onMenu: (event: MouseEvent, itemId: string, x: number, y: number) => void;
}

export const BinderRow = memo(function BinderRow({ item, depth, active, disclosure, collapsed, words, onClick, onMenu }: BinderRowProps) {
  return (
    <li
      className={`binder-row type-${item.type}${active ? " active" : ""}`}
      style={{ paddingLeft: rowIndent(depth) }}
      title={`${binderTypeLabel(item.type)}：${item.title}`}
      data-item-id={item.id}
      onClick={() => onClick(item.id, disclosure)}
      onContextMenu={(event) => onMenu(event, item.id, event.clientX, event.clientY)}
    >
      <span className="disclosure">{disclosure && (collapsed ? <ChevronRight size={13} /> : <ChevronDown size={13} />)}</span>
      <TypeIcon type={item.type} />
      <span className="row-title">{item.title}</span>
      {item.type !== "note" && <span className="word-badge">{grouped(words)}字</span>}
      <span className="row-status">{item.includeInCompile === false ? "不导出" : statusLabel(item.status)}</span>
      <button
        type="button"
        className="row-more"
        title="更多目录操作"
        onClick={(event) => {
          const box = event.currentTarget.getBoundingClientRect();
          onMenu(event, item.id, box.right - 4, box.bottom + 4);
        }}
      >
        <Ellipsis size={15} />
      </button>
    </li>
  );
});

function TypeIcon({ type }: { type: string }) {
  if (type === "volume") return <Folder className="type-icon" size={15} />;
  if (type === "scene") return <FolderOpen className="type-icon unit-icon" size={15} />;
  if (type === "note") return <FilePlus className="type-icon note-icon" size={15} />;
  return <BookOpen className="type-icon" size={15} />;
}
