// The modal dialog in which the writer confirms where projects are kept. It
// has no close button: only a successful confirmation closes it.
import { Check, FolderOpen, HardDrive, TriangleAlert } from "lucide-react";
import { isSystemDrivePath } from "../../model/paths";
import "./DataRootDialog.css";

export interface DataRootDialogProps {
  dataRoot: string;
  error: string;
  busy: boolean;
  onChoose(): void;
  onConfirm(): void;
}

export function DataRootDialog({ dataRoot, error, busy, onChoose, onConfirm }: DataRootDialogProps) {
  return (
    <div className="data-root-overlay">
      <section className="data-root-card" role="dialog" aria-modal="true" aria-labelledby="data-root-title">
        <header className="data-root-head">
          <span className="data-root-icon">
            <HardDrive size={22} aria-hidden="true" />
          </span>
          <div>
            <h2 id="data-root-title">设置小说数据保存目录</h2>
            <p>软件安装文件和小说项目数据会分开保存。后续升级安装包只更新程序本体，不覆盖您的正文、素材和备份。</p>
          </div>
        </header>
        <div className="data-root-path-box">
          <span className="data-root-path-label">当前数据根目录</span>
          <code className="data-root-path">{dataRoot || "正在计算推荐目录..."}</code>
        </div>
        {isSystemDrivePath(dataRoot) && (
          <div className="data-root-warning" role="note">
            <TriangleAlert size={16} aria-hidden="true" />
            <span>当前目录位于 C 盘。Windows 重装系统时 C 盘数据风险更高，建议改到 D/E/F 盘。</span>
          </div>
        )}
        {error && (
          <div className="data-root-error" role="alert">
            {error}
          </div>
        )}
        <footer className="data-root-actions">
          <button type="button" className="data-root-button" onClick={onChoose} disabled={busy}>
            <FolderOpen size={16} aria-hidden="true" />
            选择其他目录
          </button>
          <button
            type="button"
            className="data-root-button data-root-primary"
            onClick={onConfirm}
            disabled={busy || !dataRoot}
          >
            <Check size={16} aria-hidden="true" />
            {busy ? "正在准备..." : "确认使用此目录"}
          </button>
        </footer>
      </section>
    </div>
  );
}
