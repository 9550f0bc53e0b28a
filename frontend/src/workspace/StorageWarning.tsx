// The warning under the top bar while local storage refuses the library.
import { activeProjectOf } from "../model/library";
import { useWorkspace } from "../state/useWorkspace";

export function StorageWarning() {
  const refused = useWorkspace((s) => s.save.storageRefused);
  const hasFolder = useWorkspace((s) => Boolean(activeProjectOf(s.library).dirPath));
  if (!refused) return null;
  return (
    <div className="storage-warning" role="alert">
      ⚠️ 浏览器本地存储空间已满，项目库未能写入本地缓存（已存的内容未被改动）。
      {hasFolder ? "文件夹项目仍在保存到磁盘。" : "请尽快将项目迁移到数据目录或导出备份。"}
    </div>
  );
}
