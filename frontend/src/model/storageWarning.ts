// The words of the warning shown while local storage refuses the library:
// what did not reach it, what that puts at risk, and what the writer can do.
import type { ProjectLibrary } from "./records";

export const STORAGE_FULL = "⚠️ 浏览器本地存储空间已满，项目库未能写入本地缓存（已存的内容未被改动）。";
export const STORAGE_PARTLY_FULL = "⚠️ 浏览器本地存储空间已满，项目库未能完整写入本地缓存（已存的内容都未被丢弃）。";
export const FOLDERS_STILL_SAVED = "文件夹项目仍在保存到磁盘。";
export const WHAT_TO_DO =
  "请打开「全局系统设置」→「数据目录」，用「迁移当前项目到数据目录」把仅保存在本页面的项目存为文件夹项目，或用「文件 ▾ → 备份项目 JSON」导出备份。下次保存时会再次尝试写入。";

export interface RefusedWrite {
  /** The project list and the folder projects were stored all the same. */
  listStored: boolean;
  /** Projects whose latest state local storage does not hold. */
  leftOut: string[];
}

/** The warning's text; `activeIsFolder` when the shown project is saved to its folder. */
export function storageWarningText(library: ProjectLibrary, write: RefusedWrite, activeIsFolder: boolean): string {
  const titles = library.projects
    .filter((p) => write.leftOut.includes(p.id))
    .map((p) => "《" + p.title + "》")
    .join("、");
  const atRisk = titles ? "项目" + titles + "的最新修改未能存下，退出程序后将丢失。" : "";
  const parts = [write.listStored ? STORAGE_PARTLY_FULL : STORAGE_FULL];
  if (activeIsFolder) parts.push(FOLDERS_STILL_SAVED);
  if (write.listStored) parts.push("项目列表已存下。" + atRisk);
  else parts.push("项目列表也未能存下：上次成功写入之后新建、导入或打开的项目，重启后不会出现在列表中。" + atRisk);
  parts.push(WHAT_TO_DO);
  return parts.join("");
}
