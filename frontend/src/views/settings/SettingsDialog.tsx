// The settings dialog: a side bar of five tabs and the shown tab. It stays
// mounted while the workspace lives; closing only hides it, so the tab, the
// form fields and the last update result survive until the next start.
import { useState } from "react";
import { FeedbackTab } from "./FeedbackTab";
import { ProfileTab, type ProfileTabProps } from "./ProfileTab";
import { StorageTab, type StorageTabProps } from "./StorageTab";
import { TelemetryTab } from "./TelemetryTab";
import { UpdatesTab } from "./UpdatesTab";
import { useSettingsUpdates } from "./useSettingsUpdates";
import "./settings.css";

export type SettingsTab = "profile" | "storage" | "feedback" | "updates" | "telemetry";

export const SETTINGS_TABS: readonly (readonly [SettingsTab, string])[] = [
  ["profile", "写作者配置"],
  ["storage", "数据目录"],
  ["feedback", "建议与反馈"],
  ["updates", "软件更新"],
  ["telemetry", "异常诊断日志"],
];

export interface SettingsDialogProps {
  open: boolean;
  onClose(): void;
  projectTitle: string;
  desktopHost: boolean;
  profile: ProfileTabProps;
  storage: StorageTabProps;
  onOpenWebsite(): void;
}

export function SettingsDialog(props: SettingsDialogProps) {
  const [tab, setTab] = useState<SettingsTab>("profile");
  const updates = useSettingsUpdates(props.open && tab === "updates");
  return (
    <div className="settings-overlay" role="presentation" hidden={!props.open}>
      <div className="settings-card" role="dialog" aria-modal="true" aria-label="系统设置">
        <nav className="settings-side">
          <h2>系统设置</h2>
          {SETTINGS_TABS.map(([id, label]) => (
            <button
              key={id}
              type="button"
              role="tab"
              aria-selected={tab === id}
              className={"settings-tab" + (tab === id ? " settings-tab-current" : "")}
              onClick={() => setTab(id)}
            >
              {label}
            </button>
          ))}
          <button type="button" className="settings-link" onClick={props.onOpenWebsite}>
            官方网站
          </button>
        </nav>
        <div className="settings-body">
          <button type="button" className="settings-close" aria-label="关闭" title="关闭" onClick={props.onClose}>
            ✕
          </button>
          <div hidden={tab !== "profile"}>
            <ProfileTab {...props.profile} />
          </div>
          <div hidden={tab !== "storage"}>
            <StorageTab {...props.storage} />
          </div>
          <div hidden={tab !== "feedback"}>
            <FeedbackTab projectTitle={props.projectTitle} desktopHost={props.desktopHost} />
          </div>
          <div hidden={tab !== "updates"}>
            <UpdatesTab
              state={updates.state}
              onCheck={updates.check}
              onInstall={updates.install}
              onOpenDownloadCenter={updates.openDownloadCenter}
            />
          </div>
          {props.open && tab === "telemetry" && <TelemetryTab projectTitle={props.projectTitle} />}
        </div>
      </div>
    </div>
  );
}
