// The bar that floats at the bottom while rows are ticked: one status or one
// word target for all of them, or deleting them.
import { CircleAlert, Trash2 } from "lucide-react";
import type { BinderStatus } from "../../model/records";
import { StatusChooser } from "./Choosers";
import { parseWordTarget } from "./outlineValues";

export function BulkBar(props: {
  count: number;
  status: BinderStatus;
  wordTarget: number;
  onStatusChange: (status: BinderStatus) => void;
  onWordTargetChange: (target: number) => void;
  onApplyStatus: () => void;
  onApplyWordTarget: () => void;
  onDelete: () => void;
}) {
  return (
    <div className="bulk-bar" role="toolbar">
      <span className="bulk-count">
        <CircleAlert size={16} />
        已选择 <b>{props.count}</b> 个章节
      </span>
      <label>
        批量状态
        <StatusChooser className="bulk-status" value={props.status} onChange={props.onStatusChange} />
      </label>
      <button type="button" className="bulk-apply-status" onClick={props.onApplyStatus}>
        应用
      </button>
      <label>
        批量目标字数
        <input
          className="bulk-words"
          type="number"
          min={0}
          step={500}
          value={props.wordTarget}
          onChange={(e) => props.onWordTargetChange(parseWordTarget(e.target.value))}
        />
      </label>
      <button type="button" className="bulk-apply-words" onClick={props.onApplyWordTarget}>
        应用
      </button>
      <button type="button" className="danger-button" title="批量彻底删除选中章节" onClick={props.onDelete}>
        <Trash2 size={15} />
        批量删除
      </button>
    </div>
  );
}
