// The outline table: one row per chapter and unit, grouped by volume, with a
// choice of columns, editors in every cell, a bar for changing or deleting
// ticked rows at once, and a drawer for one chapter.
import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { BookOpen, ChevronDown, ChevronRight, SlidersHorizontal } from "lucide-react";
import type { BinderItem, BinderStatus, StoryEntity } from "../../model/records";
import { grouped, statusLabel } from "../../model/labels";
import { useAfterFirstFrame } from "../../state/useAfterFirstFrame";
import { confirm, notify } from "../../host/notify";
import { BulkBar } from "./BulkBar";
import type { EditorContext, UpdateItem } from "./ItemEditors";
import { OutlineDrawer } from "./OutlineDrawer";
import { OutlineRow } from "./OutlineRow";
import { OUTLINER_COLUMNS, shownColumns, toggleColumn } from "./outlinerColumns";
import { groupOutline, type OutlineGroup } from "./outlineGroups";
import { rowOffsets, rowWindow } from "./rowWindow";
import { readCollapsedGroups, readVisibleColumns, storeCollapsedGroups, storeVisibleColumns } from "./outlinePrefs";
import { entitiesOfType } from "./outlineValues";
import "./outline.css";

export interface OutlinerTableProps {
  boardItems: readonly BinderItem[];
  storyEntities: readonly StoryEntity[];
  selectedItemId: string | null;
  binder: readonly BinderItem[];
  onUpdateItem: UpdateItem;
  onSelectItem: (itemId: string) => void;
  onBulkUpdateStatus: (ids: string[], status: BinderStatus) => void;
  onBulkUpdateWordCount: (ids: string[], target: number) => void;
  onBulkDeleteItems: (ids: string[]) => void;
}


// Row heights in pixels, also set as the rows' minimum heights in outline.css.
const GROUP_ROW_HEIGHT = 38;
const ITEM_ROW_HEIGHT = 48;
/** Rows rendered beyond each edge of the view. */
const ROW_MARGIN = 4;
/** Room above the table's scroller (max-height in outline.css), for its height before it is measured. */
const ROOM_ABOVE_TABLE = 220;

type TableEntry = { kind: "group"; group: OutlineGroup; collapsed: boolean } | { kind: "item"; item: BinderItem };

/**
 * Rows rendered beyond each edge of the view: none in the table's first
 * frame, which then costs only the rows in view, and `ROW_MARGIN` from the
 * task after it on, so that scrolling finds the next rows ready.
 */
function useRowMargin() {
  return useAfterFirstFrame() ? ROW_MARGIN : 0;
}

/** The scroll position and height of the element the returned ref is put on, kept current. */
function useScrollView() {
  const scrollerRef = useRef<HTMLDivElement | null>(null);
  const [view, setView] = useState({ top: 0, height: Math.max(window.innerHeight - ROOM_ABOVE_TABLE, 0) });
  useEffect(() => {
    const scroller = scrollerRef.current;
    if (!scroller) return;
    let frame = 0;
    const read = () => {
      frame = 0;
      const next = { top: scroller.scrollTop, height: scroller.clientHeight };
      setView((last) => (last.top === next.top && last.height === next.height ? last : next));
    };
    const schedule = () => {
      if (!frame) frame = requestAnimationFrame(read);
    };
    // Measured with the next frame, when the page is laid out anyway.
    schedule();
    scroller.addEventListener("scroll", schedule, { passive: true });
    const resize = new ResizeObserver(schedule);
    resize.observe(scroller);
    return () => {
      scroller.removeEventListener("scroll", schedule);
      resize.disconnect();
      cancelAnimationFrame(frame);
    };
  }, []);
  return { scrollerRef, ...view };
}

export function OutlinerTable(props: OutlinerTableProps) {
  const { boardItems, storyEntities, selectedItemId, binder, onUpdateItem, onSelectItem } = props;
  const [tickedIds, setTickedIds] = useState<string[]>([]);
  const [bulkStatus, setBulkStatus] = useState<BinderStatus>("draft");
  const [bulkWordTarget, setBulkWordTarget] = useState(3000);
  const [visibleKeys, setVisibleKeys] = useState(readVisibleColumns);
  const [menuOpen, setMenuOpen] = useState(false);
  const [collapsed, setCollapsed] = useState(readCollapsedGroups);
  const [drawerItemId, setDrawerItemId] = useState<string | null>(null);

  const columns = useMemo(() => shownColumns(visibleKeys), [visibleKeys]);
  // Rows are grids of the same columns: each column at least its minimum width, sharing what is left.
  const columnTemplate = ["40px", ...columns.map((c) => `minmax(${c.minWidth}px, ${c.minWidth}fr)`)].join(" ");
  const tableWidth = columns.reduce((sum, c) => sum + c.minWidth, 40);
  const groups = useMemo(() => groupOutline(binder, boardItems), [binder, boardItems]);
  // The table's rows in order; only those near the scroller's view are rendered.
  const entries = useMemo(() => {
    const list: TableEntry[] = [];
    for (const group of groups) {
      const isCollapsed = collapsed.includes(group.key);
      list.push({ kind: "group", group, collapsed: isCollapsed });
      if (!isCollapsed) for (const item of group.items) list.push({ kind: "item", item });
    }
    return list;
  }, [groups, collapsed]);
  const offsets = useMemo(
    () => rowOffsets(entries.map((entry) => (entry.kind === "group" ? GROUP_ROW_HEIGHT : ITEM_ROW_HEIGHT))),
    [entries],
  );
  const { scrollerRef, top, height } = useScrollView();
  const margin = useRowMargin();
  const shown = rowWindow(offsets, top, height, margin);
  const context: EditorContext = useMemo(
    () => ({
      characters: entitiesOfType(storyEntities, "character"),
      locations: entitiesOfType(storyEntities, "location"),
      onUpdateItem,
    }),
    [storyEntities, onUpdateItem],
  );
  // Bulk actions, the bar and its counts take only ticked rows that are still in the book.
  const liveTicked = useMemo(() => {
    const present = new Set(boardItems.map((item) => item.id));
    return tickedIds.filter((id) => present.has(id));
  }, [tickedIds, boardItems]);
  const tickedSet = useMemo(() => new Set(liveTicked), [liveTicked]);
  const allTicked = boardItems.length > 0 && boardItems.every((item) => tickedSet.has(item.id));

  const toggleTick = useCallback((id: string) => {
    setTickedIds((ids) => (ids.includes(id) ? ids.filter((entry) => entry !== id) : [...ids, id]));
  }, []);
  // Read through a ref, so a change of selection does not re-render every row.
  const selectedRef = useRef(selectedItemId);
  selectedRef.current = selectedItemId;
  const selectRow = useCallback(
    (id: string) => {
      if (id !== selectedRef.current) onSelectItem(id);
    },
    [onSelectItem],
  );
  const openDrawer = useCallback((id: string) => setDrawerItemId(id), []);

  const toggleVisible = (key: string) => {
    const next = toggleColumn(visibleKeys, key);
    setVisibleKeys(next);
    storeVisibleColumns(next);
  };
  const toggleGroup = (key: string) => {
    const next = collapsed.includes(key) ? collapsed.filter((entry) => entry !== key) : [...collapsed, key];
    setCollapsed(next);
    storeCollapsedGroups(next);
  };

  const applyStatus = () => {
    props.onBulkUpdateStatus(liveTicked, bulkStatus);
    notify(`✓ 成功批量更新 ${liveTicked.length} 个章节的状态为 [${statusLabel(bulkStatus)}]。`);
  };
  const applyWordTarget = () => {
    if (bulkWordTarget < 0) return;
    props.onBulkUpdateWordCount(liveTicked, bulkWordTarget);
    notify(`✓ 成功批量更新 ${liveTicked.length} 个章节的目标字数为 [${grouped(bulkWordTarget)}] 字。`);
  };
  const deleteTicked = () => {
    const question = `确定要彻底删除选中的 ${liveTicked.length} 个章节吗？\n它们的正文会从项目中永久移除，此操作无法撤销。`;
    if (!confirm(question)) return;
    props.onBulkDeleteItems(liveTicked);
    setTickedIds([]);
  };

  const drawerItem = drawerItemId ? boardItems.find((item) => item.id === drawerItemId) : undefined;

  return (
    <div className="outliner">
      <header className="outliner-header">
        <div>
          <small>大纲视图</small>
          <h2>长篇结构大纲表</h2>
        </div>
      </header>
      <div className="outliner-tools">
        <div className="column-menu-anchor">
          <button type="button" className="column-menu-button" onClick={() => setMenuOpen((open) => !open)}>
            <SlidersHorizontal size={15} />
            ⚙️ 显示设置
          </button>
          {menuOpen && (
            <div className="column-menu">
              <p>选择要显示的列字段：</p>
              {OUTLINER_COLUMNS.map((column) => (
                <label key={column.key}>
                  <input
                    type="checkbox"
                    checked={visibleKeys.includes(column.key)}
                    disabled={column.key === "title"}
                    onChange={() => toggleVisible(column.key)}
                  />
                  {column.label}
                </label>
              ))}
            </div>
          )}
        </div>
        <span className="summary-chip">
          📊 合计: <b>{boardItems.length}</b> 个章节段落
        </span>
      </div>

      <div className="outline-scroller" ref={scrollerRef}>
        <div
          className="outline-table"
          role="table"
          style={{ "--outline-columns": columnTemplate, minWidth: tableWidth } as CSSProperties}
        >
          <div className="outline-head" role="row">
            <div className="tick-cell" role="columnheader">
              <input
                type="checkbox"
                aria-label="全选"
                checked={allTicked}
                onChange={() => setTickedIds(allTicked ? [] : boardItems.map((item) => item.id))}
              />
            </div>
            {columns.map((column) => (
              <div key={column.key} role="columnheader">
                {column.label}
              </div>
            ))}
          </div>
          <div style={{ height: shown.before }} />
          {entries.slice(shown.start, shown.end).map((entry) =>
            entry.kind === "group" ? (
              <div
                key={"group-" + entry.group.key}
                className="group-row"
                role="row"
                data-group={entry.group.key}
                onClick={() => toggleGroup(entry.group.key)}
              >
                <span className="group-title">
                  {entry.collapsed ? <ChevronRight size={15} /> : <ChevronDown size={15} />}
                  <BookOpen size={15} />
                  <b>{entry.group.volume ? entry.group.volume.title : "未分类章节"}</b>
                  {entry.group.volume?.synopsis ? <i className="group-synopsis">- {entry.group.volume.synopsis}</i> : null}
                </span>
                <span className="group-count">{entry.group.items.length} 个章节</span>
              </div>
            ) : (
              <OutlineRow
                key={entry.item.id}
                item={entry.item}
                columns={columns}
                active={entry.item.id === selectedItemId}
                ticked={tickedSet.has(entry.item.id)}
                context={context}
                onToggleTick={toggleTick}
                onOpenDrawer={openDrawer}
                onSelectItem={selectRow}
              />
            ),
          )}
          <div style={{ height: shown.after }} />
        </div>
      </div>

      {liveTicked.length > 0 && (
        <BulkBar
          count={liveTicked.length}
          status={bulkStatus}
          wordTarget={bulkWordTarget}
          onStatusChange={setBulkStatus}
          onWordTargetChange={setBulkWordTarget}
          onApplyStatus={applyStatus}
          onApplyWordTarget={applyWordTarget}
          onDelete={deleteTicked}
        />
      )}
      {drawerItem && <OutlineDrawer item={drawerItem} context={context} onClose={() => setDrawerItemId(null)} />}
    </div>
  );
}
