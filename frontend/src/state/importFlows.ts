// Taking an imported project into the workspace. An imported book can be
// far larger than local storage holds (a 3-million-character book is over
// its quota), so in the desktop host it becomes a folder project under the
// data root before it is added; in web mode the writer is told at once when
// the library could not be stored, before the book is lost with the page.
import type { ProjectState } from "../model/records";
import { isFolderProject } from "../model/paths";
import { isDesktopHost, reserveProjectDirectory, saveProject } from "../host/bridge";
import { notify } from "../host/notify";
import { resolveDataRoot } from "./dataRootFlows";
import { addImportedProject, noteFolderState } from "./projectFlows";
import type { WorkspaceStore } from "./workspaceStore";

export const IMPORT_WRITE_FAILED = "导入失败：无法在数据目录中写入新项目文件夹。";
export const IMPORT_NOT_STORED =
  "⚠️ 导入的小说超出了浏览器本地存储的容量，未能保存；关闭或刷新页面后它将丢失。请立即通过「文件 ▾ → 备份项目 JSON」导出，或在桌面版中导入。";

/** True once the project is in the library and active. */
export async function takeImportedProject(store: WorkspaceStore, project: ProjectState): Promise<boolean> {
  let placed = project;
  if (isDesktopHost()) {
    const root = await resolveDataRoot(store);
    if (!root) return false;
    const dirPath = await reserveProjectDirectory(root, project.title);
    if (!dirPath) return false;
    placed = { ...project, dirPath };
    if (!(await saveProject(dirPath, placed))) {
      notify(IMPORT_WRITE_FAILED);
      return false;
    }
    noteFolderState(store, dirPath, placed, placed);
  }
  await addImportedProject(store, placed);
  if (!isFolderProject(placed.dirPath) && store.getState().save.storageRefused) notify(IMPORT_NOT_STORED);
  return true;
}
