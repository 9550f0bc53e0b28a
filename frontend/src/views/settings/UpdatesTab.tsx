// The update tab: the dialog's own check and install, built on the update
// client. Its result stays while the dialog lives.
import { pickDownloadUrl, type UpdateInfo } from "../../model/updateInfo";
import { CURRENT_VERSION } from "../updates/version";

export interface UpdatesTabState {
  info: UpdateInfo | null;
  checking: boolean;
  error: string;
  installing: boolean;
  installMessage: string;
}

export const initialUpdatesTabState: UpdatesTabState = { info: null, checking: false, error: "", installing: false, installMessage: "" };

export interface UpdatesTabProps {
  state: UpdatesTabState;
  onCheck(): void;
  onInstall(): void;
  onOpenDownloadCenter(): void;
}

export function UpdatesTab({ state, ...props }: UpdatesTabProps) {
  const { info, checking, error, installing, installMessage } = state;
  const available = info?.updateAvailable === true;
  const notReady = info?.updaterReady === false;
  const showStatus = installMessage !== "" || (available && notReady);
  const canInstall = !installing && available && !notReady && info !== null && pickDownloadUrl(info) !== "";
  const channel = info?.release?.channel;
  return (
    <section className="settings-section">
      <div className="settings-update-head">
        <h3>软件更新</h3>
        <span>当前版本：v{CURRENT_VERSION}</span>
        <button type="button" className="settings-secondary" disabled={checking} onClick={props.onCheck}>
          {checking ? "检查中..." : "重新检查"}
        </button>
      </div>
      {error && (
        <div className="settings-error" role="alert">
          {error}
        </div>
      )}
      {!info && !checking && !error && <p className="settings-note">打开此页后会自动检查更新。</p>}
      {checking && <p className="settings-note">正在连接更新服务器...</p>}
      {info && (
        <div className="settings-box">
          <div className="settings-box-label">
            {available ? "发现新版本" : "当前已是最新版本"}
            {info.required === true && <strong className="settings-badge">重要更新</strong>}
          </div>
          <div>
            最新版本：v{String(info.latestVersion ?? "")}
            {channel ? ` · ${String(channel)}` : ""}
          </div>
          {info.release?.notes && <div className="settings-notes">{String(info.release.notes)}</div>}
          <p className="settings-note">安装包只更新程序本体；小说项目、正文与素材仍保存在您选择的项目目录中。</p>
        </div>
      )}
      {showStatus && (
        <div className={"settings-status" + (notReady ? " settings-warning" : "")} role="status">
          {notReady ? String(info?.updaterMessage || "后台还没有配置可自动安装的更新包。") : installMessage}
        </div>
      )}
      <div className="settings-actions">
        <button type="button" className="settings-primary" disabled={!canInstall} onClick={props.onInstall}>
          {installing ? "正在更新..." : "下载并安装"}
        </button>
        <button type="button" className="settings-secondary" disabled={installing} onClick={props.onOpenDownloadCenter}>
          打开下载中心
        </button>
      </div>
    </section>
  );
}
