// One row of the outline table: the tick box, then the editors of the
// visible columns. Rows re-render only when their own item or marks change.
import { memo } from "react";
import { SlidersHorizontal } from "lucide-react";
import type { BinderItem } from "../../model/records";
import { ColumnEditor, type EditorContext } from "./ItemEditors";
import type { OutlinerColumn } from "./outlinerColumns";

export interface OutlineRowProps {
  item: BinderItem;
  columns: readonly OutlinerColumn[];
  active: boolean;
  ticked: boolean;
  context: EditorContext;
  onToggleTick: (itemId: string) => void;
  onOpenDrawer: (itemId: string) => void;
  onSelectItem: (itemId: string) => void;
}

export const OutlineRow = memo(function OutlineRow(props: OutlineRowProps) {
  const { item, columns, context } = props;
  return (
    <div
      role="row"
      className={"outline-row" + (props.active ? " active" : "") + (props.ticked ? " selected" : "")}
      data-item-id={item.id}
      onDoubleClick={() => props.onOpenDrawer(item.id)}
    >
      <div className="tick-cell" role="cell" onClick={(e) => e.stopPropagation()} onDoubleClick={(e) => e.stopPropagation()}>
        <input type="checkbox" checked={props.ticked} onChange={() => props.onToggleTick(item.id)} />
      </div>
      {columns.map((column) => (
        <div key={column.key} role="cell" className={"cell-" + column.key} onFocus={() => props.onSelectItem(item.id)}>
          {column.key !== "title" ? (
            <ColumnEditor column={column} item={item} context={context} />
          ) : (
            <div className="title-cell">
              <ColumnEditor column={column} item={item} context={context} />
              <button
                type="button"
                className="drawer-button"
                title="打开详细编辑抽屉"
                onClick={(e) => {
                  e.stopPropagation();
                  props.onOpenDrawer(item.id);
                }}
                onDoubleClick={(e) => e.stopPropagation()}
                onFocus={(e) => e.stopPropagation()}
              >
                <SlidersHorizontal size={14} />
              </button>
            </div>
          )}
        </div>
      ))}
    </div>
  );
});
