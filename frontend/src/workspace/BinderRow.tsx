// One row of the outline sidebar. Rows are memoised: a keystroke changes
// the counts of one chapter and its parents, and only those rows draw again,
// however many chapters the book has. Every prop is a plain value or a
// callback that stays the same from one render of the sidebar to the next;
// a row takes the values it shows rather than its item, because a reorder
// renumbers items into new records whose rows look just the same.
import { memo, type MouseEvent } from "react";
import { BookOpen, ChevronDown, ChevronRight, Ellipsis, FilePlus, Folder, FolderOpen } from "lucide-react";
import { rowIndent } from "../model/binderTree";
import { binderTypeLabel, grouped, statusLabel } from "../model/labels";
import type { BinderItem } from "../model/records";


export interface BinderRowProps {
  id: string;
  type: BinderItem["type"];
  title: string;
  status: BinderItem["status"];
  includeInCompile: BinderItem["includeInCompile"];
  depth: number;
  active: boolean;
  /** The row can be collapsed (a volume or unit with children). */
  disclosure: boolean;
  collapsed: boolean;
  /** Null while the book's texts are being read from its folder. */
  words: number | null;
  /**
   * Whether the row and its "more" button carry their tooltips. Off while a
   * menu is open: the engine would draw the tooltip of the row under the
   * pointer over the menu opened there.
   */
  tooltips: boolean;
  onClick: (itemId: string, disclosure: boolean) => void;
  /** Opens the row's menu at (x, y) in window coordinates. */
  onMenu: (event: MouseEvent, itemId: string, x: number, y: number) => void;
}

export const BinderRow = memo(function BinderRow(props: BinderRowProps) {
  const { id, type, title, status, includeInCompile, depth, active, disclosure, collapsed, words, tooltips, onClick, onMenu } = props;
  return (
    <li
      className={`binder-row type-${type}${active ? " active" : ""}`}
      style={{ paddingLeft: rowIndent(depth) }}
      title={tooltips ? `${binderTypeLabel(type)}：${title}` : undefined}
      data-item-id={id}
      onClick={() => onClick(id, disclosure)}
      onContextMenu={(event) => onMenu(event, id, event.clientX, event.clientY)}
    >
      <span className="disclosure">{disclosure && (collapsed ? <ChevronRight size={13} /> : <ChevronDown size={13} />)}</span>
      <TypeIcon type={type} />
      <span className="row-title">{title}</span>
      {type !== "note" && words !== null && <span className="word-badge">{grouped(words)}字</span>}
      <span className="row-status">{includeInCompile === false ? "不导出" : statusLabel(status)}</span>
      <button
        type="button"
        className="row-more"
        title={tooltips ? "更多目录操作" : undefined}
        aria-label="更多目录操作"
        onClick={(event) => {
          const box = event.currentTarget.getBoundingClientRect();
          onMenu(event, id, box.right - 4, box.bottom + 4);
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
