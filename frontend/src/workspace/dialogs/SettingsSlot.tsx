// Stand-in for the settings dialog until it lands: its data-root part only
// (choose a data root, move the current project there).
import { Overlay } from "./Overlay";

export interface SettingsSlotProps {
  dataRoot: string;
  dirPath?: string;
  onChooseDataRoot(): void;
  onMigrateCurrentProjectToDataRoot(): void;
  onClose(): void;
}

export function SettingsSlot(props: SettingsSlotProps) {
  return (
    <Overlay label="全局系统设置">
      <div className="dialog-title-row">
        <h2 className="dialog-heading">数据目录管理</h2>
        <button type="button" className="dialog-close" aria-label="关闭" onClick={props.onClose}>
          ✕
        </button>
      </div>
      <div className="dialog-box">
        <div className="dialog-box-label">默认数据根目录</div>
        <div className="dialog-path">{props.dataRoot || "尚未设置"}</div>
      </div>
      <div className="dialog-box">
        <div className="dialog-box-label">当前项目目录</div>
        <div className="dialog-path">{props.dirPath || "当前项目仍在浏览器缓存项目库中，建议迁移到数据目录。"}</div>
      </div>
      <div className="dialog-actions">
        <button type="button" className="button-secondary" onClick={props.onChooseDataRoot}>
          选择新的数据目录
        </button>
        <button type="button" className="button-primary" onClick={props.onMigrateCurrentProjectToDataRoot}>
          迁移当前项目到数据目录
        </button>
      </div>
    </Overlay>
  );
}
