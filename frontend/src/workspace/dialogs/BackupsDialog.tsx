// The backup list of a folder project, with a manual backup and restore.
import { Overlay } from "./Overlay";
import { backupTimeText } from "../../model/backupTime";
import type { BackupEntry } from "../../model/records";

export interface BackupsDialogProps {
  dirPath: string;
  backups: BackupEntry[];
  backingUp: boolean;
  /** Names of the rolling backups made with the manual button. */
  manualBackups: readonly string[];
  onBackupNow(): void;
  onRestore(entry: BackupEntry): void;
  onClose(): void;
}

export function BackupsDialog(props: BackupsDialogProps) {
  return (
    <Overlay label="历史备份与灾难恢复中心" onOutsideClick={props.onClose} className="backups-dialog">
      <div className="dialog-title-row">
        <h2 className="dialog-heading">🕒 历史备份与灾难恢复中心</h2>
        <button type="button" className="dialog-close" aria-label="关闭" onClick={props.onClose}>
          ✕
        </button>
      </div>
      <p className="dialog-path">项目目录: {props.dirPath}</p>
      <p className="dialog-note">
        系统会自动为您的手稿生成双向校验备份。
        <br />
        轻量备份（保留最近 20 个）每 10 分钟自动生成一次；每日会自动更新 1 个日历史备份。
      </p>
      <button type="button" className="button-primary" disabled={props.backingUp} onClick={props.onBackupNow}>
        {props.backingUp ? "🕒 正在备份..." : "🕒 立即创建手动备份"}
      </button>
      {props.backups.length === 0 ? (
        <p className="dialog-empty">暂无任何可用备份。系统将在检测到写作输入时自动生成历史记录。</p>
      ) : (
        <div className="backups-table-wrap">
          <table className="backups-table">
            <thead>
              <tr>
                <th>备份名称</th>
                <th>备份类型</th>
                <th>创建时间</th>
                <th>操作</th>
              </tr>
            </thead>
            <tbody>
              {props.backups.map((entry) => (
                <tr key={entry.name}>
                  <td className="backup-name">{entry.name}</td>
                  <td>
                    <span className={"backup-pill backup-pill-" + (entry.type === "auto" ? "auto" : "daily")}>
                      {entry.type !== "auto" ? "每日备份" : props.manualBackups.includes(entry.name) ? "手动备份" : "自动备份"}
                    </span>
                  </td>
                  <td>{backupTimeText(entry)}</td>
                  <td>
                    <button type="button" className="button-secondary" onClick={() => props.onRestore(entry)}>
                      还原此版本
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      <div className="dialog-actions">
        <button type="button" className="button-secondary" onClick={props.onClose}>
          关闭
        </button>
      </div>
    </Overlay>
  );
}
