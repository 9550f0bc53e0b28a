// The data root and the move of the active project into it.
import { isFolderProject, isPathWithin, isSystemDrivePath } from "../../model/paths";

export interface StorageTabProps {
  dataRoot: string;
  dirPath?: string;
  onChooseDataRoot?: () => void;
  onMoveProject(): void;
}

export function StorageTab(props: StorageTabProps) {
  const folder = isFolderProject(props.dirPath) ? props.dirPath : null;
  const inRoot = Boolean(folder && props.dataRoot && isPathWithin(folder, props.dataRoot));
  return (
    <section className="settings-section">
      <h3>数据目录管理</h3>
      <p className="settings-lead">
        软件安装文件与小说项目数据分开保存。升级安装包只更新程序本体，不覆盖数据目录中的正文、素材和备份。
      </p>
      <div className="settings-box">
        <div className="settings-box-label">默认数据根目录</div>
        <div className="settings-path">{props.dataRoot || "尚未设置"}</div>
        {props.dataRoot && isSystemDrivePath(props.dataRoot) && (
          <div className="settings-warning">当前目录位于 C 盘。Windows 重装系统时 C 盘风险更高，建议迁移到 D/E/F 盘。</div>
        )}
      </div>
      <div className="settings-box">
        <div className="settings-box-label">当前项目目录</div>
        <div className="settings-path">{folder ?? "当前项目仍在浏览器缓存项目库中，建议迁移到数据目录。"}</div>
        {inRoot && <div className="settings-ok">当前项目已位于默认数据目录中。</div>}
      </div>
      <div className="settings-actions">
        {props.onChooseDataRoot && (
          <button type="button" className="settings-secondary" onClick={props.onChooseDataRoot}>
            选择新的数据目录
          </button>
        )}
        <button type="button" className="settings-primary" disabled={!props.dataRoot || inRoot} onClick={props.onMoveProject}>
          迁移当前项目到数据目录
        </button>
      </div>
      <p className="settings-note">
        更换默认数据目录只影响之后新建的小说。已有项目不会被自动移动；需要迁移时请使用上方按钮，系统会复制新目录并保留原目录。
      </p>
    </section>
  );
}
