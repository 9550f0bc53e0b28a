// The snapshot list of the selected chapter, with the buttons that take a
// snapshot, open the history browser, compare one and restore one.
import type { Snapshot } from "../../model/records";
import { localTime, snapshotWords } from "./snapshotWords";

export interface SnapshotsPanelProps {
  snapshots: readonly Snapshot[];
  onAdd: () => void;
  onOpenBrowser: () => void;
  onCompare: (snapshot: Snapshot) => void;
  onRestore: (snapshot: Snapshot) => void;
}

export function SnapshotsPanel(props: SnapshotsPanelProps) {
  return (
    <section className="snapshots-panel" aria-label="快照管理">
      <h2 className="snapshots-head">快照管理</h2>
      <div className="snapshots-actions">
        <button type="button" className="button-primary" onClick={props.onAdd}>
          创建当前快照
        </button>
        <button type="button" className="button-secondary" onClick={props.onOpenBrowser}>
          打开快照历史浏览器
        </button>
      </div>
      {props.snapshots.length === 0 ? (
        <p className="snapshots-empty">还没有快照。</p>
      ) : (
        <ul className="snapshot-list">
          {props.snapshots.map((snap) => (
            <li key={snap.id} className="snapshot-row">
              <div className="snapshot-title">{snap.title}</div>
              <div className="snapshot-meta">
                {localTime(snap.createdAt) + " · " + snapshotWords(snap) + " 字"}
              </div>
              <div className="snapshot-buttons">
                <button type="button" className="button-secondary" onClick={() => props.onCompare(snap)}>
                  {" 对比"}
                </button>
                <button type="button" className="button-secondary" onClick={() => props.onRestore(snap)}>
                  恢复正文
                </button>
              </div>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
