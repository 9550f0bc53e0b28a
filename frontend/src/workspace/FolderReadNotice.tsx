// What the editor area shows of a folder book whose texts this page has not
// read from its folder: that the folder is being read, or why it could not
// be read, with a way to read it again. The book stays read-only meanwhile,
// so nothing stands in for its texts.
import { FolderOpen, RotateCw, TriangleAlert } from "lucide-react";
import type { TextsAccess } from "../state/folderReads";

export interface FolderReadNoticeProps {
  title: string;
  dirPath: string;
  access: Exclude<TextsAccess, { kind: "open" }>;
  onReadAgain: () => void;
}

export function FolderReadNotice({ title, dirPath, access, onReadAgain }: FolderReadNoticeProps) {
  const failed = access.kind === "failed";
  return (
    <div className={"folder-read-notice" + (failed ? " is-failed" : "")} data-testid="folder-read-notice" data-state={access.kind} role="status">
      <div className="folder-read-icon">{failed ? <TriangleAlert size={28} /> : <FolderOpen size={28} />}</div>
      <h2>{failed ? `无法读取《${title}》的项目文件夹` : `正在从项目文件夹读取《${title}》…`}</h2>
      <p className="folder-read-path" title={dirPath}>
        文件夹：{dirPath}
      </p>
      {failed && <p className="folder-read-reason">原因：{access.reason}</p>}
      <p>
        {failed
          ? "正文保持只读，不会向该文件夹保存任何内容。请确认文件夹仍在原处并可以访问，然后重新读取。"
          : "读取完成前正文不可编辑，也不会保存，以免覆盖文件夹中的正文。"}
      </p>
      {failed && (
        <button type="button" className="folder-read-again" onClick={onReadAgain}>
          <RotateCw size={15} /> 重新读取
        </button>
      )}
    </div>
  );
}
