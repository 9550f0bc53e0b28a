// Removing a project from the library (its folder stays on disk).
import { AlertTriangle } from "lucide-react";
import { Overlay } from "./Overlay";
import type { RemovalRequest } from "../../model/projectRemoval";
import { isFolderProject } from "../../model/paths";

export interface ProjectRemovalDialogProps {
  request: RemovalRequest;
  countdown: number;
  onConfirm(): void;
  onClose(): void;
}

export function ProjectRemovalDialog({ request, countdown, onConfirm, onClose }: ProjectRemovalDialogProps) {
  const blocked = request.blockedReason !== undefined;
  return (
    <Overlay label="删除小说项目" onOutsideClick={onClose} className="project-removal-dialog">
      <div className="dialog-warning-head">
        <AlertTriangle className="dialog-warning-icon" size={28} aria-hidden />
        <div>
          <h2 className="dialog-heading">删除小说项目</h2>
          <p className="dialog-subline">{blocked ? "当前项目无法删除" : "请确认是否从项目列表移除"}</p>
        </div>
      </div>
      <div className="dialog-box">
        <div>
          小说项目：<strong>《{request.title}》</strong>
        </div>
        {isFolderProject(request.dirPath) ? (
          <div>
            本操作只会从软件项目列表移除该项目，不会删除硬盘目录：
            <div className="dialog-path">{request.dirPath}</div>
          </div>
        ) : (
          <div>该网页缓存项目会从浏览器本地项目库中移除，操作不可撤销。</div>
        )}
      </div>
      {blocked && <p className="dialog-error">{request.blockedReason}</p>}
      <div className="dialog-actions">
        <button type="button" className="button-secondary" onClick={onClose}>
          {blocked ? "知道了" : "取消"}
        </button>
        {!blocked && (
          <button type="button" className="button-danger" disabled={countdown > 0} onClick={onConfirm}>
            {countdown > 0 ? `请冷静考虑 (${countdown}s)` : "确认删除该小说"}
          </button>
        )}
      </div>
    </Overlay>
  );
}
