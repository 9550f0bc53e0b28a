// The quick compare of one snapshot with the chapter's current text, in one
// flowing text that keeps line breaks. The runs are computed by the opener.
import type { DiffRun } from "../../model/records";
import { DiffRunsText } from "./DiffRunsText";

export interface QuickCompareProps {
  snapshotTitle: string;
  runs: readonly DiffRun[];
  onClose: () => void;
}

export function QuickCompareDialog(props: QuickCompareProps) {
  const title = "🔄 快照对比差异: [" + props.snapshotTitle + "] 对比 [当前正文]";
  return (
    <div
      className="dialog-overlay"
      role="presentation"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) props.onClose();
      }}
    >
      <div className="dialog-card compare-card" role="dialog" aria-modal="true" aria-label={title}>
        <h2 className="dialog-heading">{title}</h2>
        <p className="compare-legend">🟢 绿色代表正文中比快照新增的字词；🔴 红色代表正文中比快照删除的字词。</p>
        <div className="quick-compare-text">
          <DiffRunsText runs={props.runs} />
        </div>
        <div className="dialog-actions">
          <button type="button" className="button-secondary" onClick={props.onClose}>
            关闭对比视图
          </button>
        </div>
      </div>
    </div>
  );
}
