// The update dialog: what the new release is, its notes (shown as text),
// the installation's status, and the buttons to install, wait or open the
// download centre. A required release cannot be dismissed, unless
// installing it here is impossible: then the dialog says why.
import { AlertCircle, Download, X } from "lucide-react";
import { installBlockedReason, pickDownloadUrl, type UpdateInfo } from "../../model/updateInfo";
import "./updateDialog.css";
import { CURRENT_VERSION } from "./version";

export interface UpdateDialogProps {
  isOpen: boolean;
  update: UpdateInfo | null;
  isInstalling?: boolean;
  installMessage?: string;
  installError?: string;
  /** Whether the page runs in the desktop host, where installing is possible. */
  desktopHost: boolean;
  onClose(): void;
  onDownload(): void;
  onOpenDownloadCenter(): void;
}

export function UpdateDialog(props: UpdateDialogProps) {
  const { update, isInstalling = false, installMessage = "", installError = "" } = props;
  if (!props.isOpen || !update) return null;
  const required = update.required === true;
  const notReady = update.updaterReady === false;
  // A required release that cannot be installed here may be closed, and
  // then says why, with the download centre beside it.
  const blockedReason = required ? installBlockedReason(update, props.desktopHost, installError) : "";
  const dismissable = !required || blockedReason !== "";
  const showStatus = installMessage !== "" || installError !== "" || (update.updateAvailable === true && notReady) || blockedReason !== "";
  const statusIsError = installError !== "" || notReady || blockedReason !== "";
  const statusText = installError || blockedReason || installMessage || update.updaterMessage || "后台还没有配置可自动安装的更新包。";
  const canInstall = pickDownloadUrl(update) !== "" && !isInstalling && !notReady;
  const notes = update.release?.notes?.trim() || "本次更新包含稳定性优化与体验改进。";

  return (
    <div
      className="update-overlay"
      role="presentation"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget && dismissable) props.onClose();
      }}
    >
      <div className="update-card" role="dialog" aria-modal="true" aria-label="软件更新">
        {dismissable && (
          <button type="button" className="update-close" title="关闭" aria-label="关闭" onClick={props.onClose}>
            <X size={18} />
          </button>
        )}
        <div className="update-head">
          <span className={"update-tile" + (required ? " update-tile-required" : "")}>
            <AlertCircle size={22} />
          </span>
          <div>
            <h2>{update.release?.title || "发现Quillora新版本"}</h2>
            <p className="update-versions">
              <span>当前 v{CURRENT_VERSION}</span>
              <span>最新 v{update.latestVersion ?? ""}</span>
              {required && <strong className="update-required">重要更新</strong>}
            </p>
          </div>
        </div>
        <div className="update-notes">{notes}</div>
        <p className="update-keep">安装包只更新程序本体；您的小说项目、正文与素材仍保存在独立项目目录中。</p>
        {showStatus && (
          <div className={"update-status" + (statusIsError ? " update-status-error" : "")} role="status">
            {statusText}
          </div>
        )}
        <div className="update-actions">
          {!required && (
            <button type="button" className="update-secondary" disabled={isInstalling} onClick={props.onClose}>
              稍后
            </button>
          )}
          {(installError !== "" || notReady || blockedReason !== "") && (
            <button type="button" className="update-secondary" disabled={isInstalling} onClick={props.onOpenDownloadCenter}>
              打开下载中心
            </button>
          )}
          <button type="button" className="update-primary" disabled={!canInstall} onClick={props.onDownload}>
            <Download size={16} />
            {isInstalling ? "正在更新..." : "立即下载并安装"}
          </button>
        </div>
      </div>
    </div>
  );
}
