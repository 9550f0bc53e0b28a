// Operations on whole projects: create, open, switch, rename, remove, move
// into the data root, backups and restore, the sample novel, imported
// projects and the JSON download.
//
// Whenever the active project is about to change, pending saves of the
// project being left are written first, so an edit made just before a switch
// still reaches that project's folder.
import type { BackupEntry, ProjectLibrary, ProjectState } from "../model/records";
import { nowIso } from "../model/records";
import {
  backupProject,
  copyProjectToRoot,
  createProjectUnderRoot,
  isDesktopHost,
  listProjectBackups,
  loadProject,
  reserveProjectDirectory,
  restoreProjectBackup,
  saveProject,
  selectDirectory,
} from "../host/bridge";
import { confirm, ask, notify } from "../host/notify";
import { isBrowserPlaceholderPath, isFolderProject, isPathWithin } from "../model/paths";
import { createProjectTemplate } from "../model/projects";
import { SAMPLE_PROJECT_ID, buildSampleProject } from "../model/sampleProject";
import { activeProjectOf, applyToActiveProject, libraryCopyIsNewer, mergeLoaded, replaceWithLoaded } from "../model/library";
import type { ProjectChange } from "../model/library";
import type { SaveController } from "./saveController";
import { downloadBlob } from "../host/download";

export interface OpsContext {
  getLibrary(): ProjectLibrary;
  /** Replaces the library (memory at once, then the page). */
  setLibrary(next: ProjectLibrary): void;
  saver: SaveController;
  /** A confirmed data root, or "" after opening the data-root dialog. */
  resolveDataRoot(): Promise<string>;
  currentDataRoot(): string;
  showWriteView(): void;
  clearSelectedEntity(): void;
  clearSearch(): void;
}

const DESKTOP_ONLY = "请下载并运行桌面版程序后再使用此功能。";

export function updateActiveProject(ctx: OpsContext, change: ProjectChange): void {
  ctx.setLibrary(applyToActiveProject(ctx.getLibrary(), change));
}

/** Writes the library at once (library-level operations). */
function storeNow(ctx: OpsContext): void {
  ctx.saver.writeLibraryNow();
}

async function activate(ctx: OpsContext, build: (library: ProjectLibrary) => ProjectLibrary): Promise<void> {
  await ctx.saver.flush();
  ctx.setLibrary(build(ctx.getLibrary()));
}

function appendAndActivate(project: ProjectState) {
  return (library: ProjectLibrary): ProjectLibrary => ({
    activeProjectId: project.id,
    projects: [...library.projects, project],
  });
}

export function newProjectDefaultName(library: ProjectLibrary): string {
  return "新小说项目 " + (library.projects.length + 1);
}

/** Confirming the new-project dialog; true when the dialog may close. */
export async function confirmCreateProject(ctx: OpsContext, input: string): Promise<boolean> {
  const title = input.trim();
  if (!title) return false;
  let project: ProjectState | null;
  if (isDesktopHost()) {
    const root = await ctx.resolveDataRoot();
    if (!root) return false;
    project = await createProjectUnderRoot(root, title);
    if (!project) return false;
  } else {
    project = createProjectTemplate(ctx.getLibrary().projects.length + 1, title);
  }
  await activate(ctx, appendAndActivate(project));
  storeNow(ctx);
  ctx.clearSelectedEntity();
  ctx.showWriteView();
  return true;
}

/** Confirming the rename dialog; true when the dialog may close. */
export function confirmRenameProject(ctx: OpsContext, input: string): boolean {
  const title = input.trim();
  if (!title) return false;
  updateActiveProject(ctx, (p) => ({ ...p, title }));
  ctx.saver.markEdited();
  // Library and folder at once; the save is queued behind any running one.
  void ctx.saver.saveNow();
  return true;
}

/** A real folder picked by the writer; null when cancelled or in web debug mode (after `webDebugAlert`). */
async function pickRealFolder(ctx: OpsContext, webDebugAlert: string): Promise<string | null> {
  const folder = await selectDirectory(ctx.currentDataRoot() || null);
  if (!folder) return null;
  if (isBrowserPlaceholderPath(folder)) {
    notify(webDebugAlert + DESKTOP_ONLY);
    return null;
  }
  return folder;
}

export async function createProjectInChosenFolder(ctx: OpsContext): Promise<void> {
  const folder = await pickRealFolder(ctx, "网页版调试模式下，无法创建真实物理目录。");
  if (!folder) return;
  const answer = ask("请输入新本地小说的名称：", "未命名小说项目");
  if (!answer || !answer.trim()) return;
  const project = await createProjectUnderRoot(folder, answer.trim());
  if (!project) return;
  await activate(ctx, appendAndActivate(project));
  ctx.clearSelectedEntity();
  ctx.showWriteView();
}

export async function openFolderProject(ctx: OpsContext): Promise<void> {
  const folder = await pickRealFolder(ctx, "网页版调试模式下，无法加载真实物理目录。");
  if (!folder) return;
  const loaded = await loadProject(folder);
  if (!loaded) return;
  await activate(ctx, (library) => {
    let matched = false;
    const projects = library.projects.map((p) => {
      if (p.id !== loaded.id && p.dirPath !== folder) return p;
      matched = true;
      return mergeLoaded(loaded, folder, p);
    });
    if (!matched) projects.push({ ...loaded, dirPath: folder });
    return { activeProjectId: loaded.id, projects };
  });
  ctx.clearSelectedEntity();
  ctx.showWriteView();
}

export async function switchProject(ctx: OpsContext, projectId: string): Promise<void> {
  await activate(ctx, (library) => ({ ...library, activeProjectId: projectId }));
  ctx.clearSelectedEntity();
  ctx.showWriteView();
}

/**
 * Reload of a folder project from its folder when it becomes active. A
 * library copy holding edits the folder never received (a failed or
 * unfinished save) is kept, and saved again instead of being replaced.
 */
export async function reloadOnActivation(ctx: OpsContext, projectId: string): Promise<void> {
  const project = ctx.getLibrary().projects.find((p) => p.id === projectId);
  if (!project || !isDesktopHost() || !isFolderProject(project.dirPath)) return;
  const dirPath = project.dirPath;
  const loaded = await loadProject(dirPath);
  if (!loaded) return;
  const library = ctx.getLibrary();
  const copy = library.projects.find((p) => p.id === loaded.id);
  if (copy && libraryCopyIsNewer(copy, loaded)) {
    if (library.activeProjectId === copy.id) ctx.saver.markEdited();
    return;
  }
  ctx.setLibrary(replaceWithLoaded(library, loaded, dirPath));
}

export async function removeProject(ctx: OpsContext, projectId: string): Promise<void> {
  if (ctx.getLibrary().projects.length <= 1) return;
  await activate(ctx, (library) => {
    const projects = library.projects.filter((p) => p.id !== projectId);
    const activeProjectId = library.activeProjectId === projectId ? projects[0].id : library.activeProjectId;
    return { activeProjectId, projects };
  });
  storeNow(ctx);
  ctx.clearSelectedEntity();
  ctx.clearSearch();
  ctx.showWriteView();
}

export async function moveActiveProjectToDataRoot(ctx: OpsContext): Promise<void> {
  if (!isDesktopHost()) {
    notify("网页调试模式无法迁移真实项目目录，请使用桌面端。");
    return;
  }
  const root = await ctx.resolveDataRoot();
  if (!root) return;
  const project = activeProjectOf(ctx.getLibrary());
  if (project.dirPath && isPathWithin(project.dirPath, root)) {
    notify("当前项目已经位于数据目录中，无需迁移。");
    return;
  }
  const question =
    "将当前项目《" + project.title + "》复制到数据目录？\n\n目标根目录：" + root +
    "\n\n迁移会复制一份新项目目录并切换软件使用新目录，不会删除原目录。";
  if (!confirm(question)) return;

  if (isFolderProject(project.dirPath)) {
    // The copy is taken from the folder: it must hold the latest edits.
    if (!(await ctx.saver.saveNow())) return;
    ctx.saver.setOperationStatus("saving");
    const copyPath = await copyProjectToRoot(project.dirPath, root, project.title);
    if (!copyPath) return ctx.saver.setOperationStatus("error");
    const loaded = await loadProject(copyPath);
    if (!loaded) return ctx.saver.setOperationStatus("error");
    const library = ctx.getLibrary();
    ctx.setLibrary({
      activeProjectId: loaded.id,
      projects: library.projects.map((p) => (p.id === project.id ? mergeLoaded(loaded, copyPath, p) : p)),
    });
    storeNow(ctx);
  } else {
    ctx.saver.setOperationStatus("saving");
    const newDir = await reserveProjectDirectory(root, project.title);
    if (!newDir) return ctx.saver.setOperationStatus("error");
    const moved: ProjectState = { ...activeProjectOf(ctx.getLibrary()), dirPath: newDir, updatedAt: nowIso() };
    if (!(await saveProject(newDir, moved))) {
      ctx.saver.setOperationStatus("error");
      notify("迁移失败：无法写入新项目目录。");
      return;
    }
    const library = ctx.getLibrary();
    ctx.setLibrary({ ...library, projects: library.projects.map((p) => (p.id === moved.id ? moved : p)) });
    storeNow(ctx);
  }
  ctx.saver.setOperationStatus("idle");
  notify("项目已迁移到数据目录。原目录未删除，确认无误后可自行备份或清理。");
}

/** The backup list to show, or null when the dialog must not open. */
export async function showBackups(project: ProjectState, shown: BackupEntry[]): Promise<BackupEntry[] | null> {
  if (!isFolderProject(project.dirPath)) {
    notify("网页版调试模式下暂不支持备份管理。" + DESKTOP_ONLY);
    return null;
  }
  return (await listProjectBackups(project.dirPath)) ?? shown;
}

/** The manual backup of the dialog; the new list on success, null otherwise. */
export async function manualBackup(ctx: OpsContext): Promise<BackupEntry[] | null> {
  const project = activeProjectOf(ctx.getLibrary());
  if (!isFolderProject(project.dirPath)) return null;
  const dirPath = project.dirPath;
  // A backup copies the folder: bring it up to date first.
  await ctx.saver.saveNow();
  if (!(await backupProject(dirPath))) {
    notify("❌ 备份失败，请检查目录权限。");
    return null;
  }
  const list = await listProjectBackups(dirPath);
  notify("✓ 备份成功！已在 backups/ 目录下创建最新的历史滚动与日备份副本。");
  return list;
}

/**
 * Restores a backup into the active project's folder. Saves stay suspended
 * from the confirmation until the restored state is loaded, so neither a
 * pending nor a running save can write the old state over the restore.
 * True when the backups dialog may close.
 */
export async function restoreBackup(ctx: OpsContext, entry: BackupEntry): Promise<boolean> {
  const project = activeProjectOf(ctx.getLibrary());
  if (!isFolderProject(project.dirPath)) return false;
  const dirPath = project.dirPath;
  const question = "⚠️ 警告：确定要从备份 [" + entry.time + "] 还原项目吗？\n当前工作区的所有未保存内容都将被覆盖，该操作不可撤销！";
  if (!confirm(question)) return false;
  ctx.saver.setOperationStatus("saving");
  await ctx.saver.suspend();
  try {
    if (!(await restoreProjectBackup(dirPath, entry.name))) {
      ctx.saver.setOperationStatus("error");
      notify("错误：还原备份文件失败，请检查目录权限或文件占用。");
      return false;
    }
    const loaded = await loadProject(dirPath);
    if (!loaded) {
      ctx.saver.setOperationStatus("error");
      notify("错误：从备份加载项目失败，还原可能不完整。");
      return false;
    }
    ctx.setLibrary(replaceWithLoaded(ctx.getLibrary(), loaded, dirPath));
    ctx.saver.setOperationStatus("idle");
    notify("✓ 成功！项目已还原至备份版本：\n[" + entry.time + "]");
    return true;
  } finally {
    ctx.saver.resume();
  }
}

export async function importSampleProject(ctx: OpsContext): Promise<void> {
  const existing = ctx.getLibrary().projects.find((p) => p.id === SAMPLE_PROJECT_ID);
  if (existing) {
    await activate(ctx, (library) => ({ ...library, activeProjectId: SAMPLE_PROJECT_ID }));
    updateActiveProject(ctx, (p) => p);
    notify("已为您切换至官方示例小说项目《vade》！");
    return;
  }
  await activate(ctx, appendAndActivate(buildSampleProject()));
  storeNow(ctx);
  updateActiveProject(ctx, (p) => p);
  notify("🎉 官方经典悬疑小说示例《vade》导入成功！\n已自动为您切换项目，快去右侧运行「设定一致体检」吧！");
}

export async function addImportedProject(ctx: OpsContext, project: ProjectState): Promise<void> {
  await activate(ctx, appendAndActivate(project));
  storeNow(ctx);
  ctx.clearSelectedEntity();
  ctx.showWriteView();
}

export function downloadProjectJson(project: ProjectState): void {
  const blob = new Blob([JSON.stringify(project, null, 2)], { type: "application/json;charset=utf-8" });
  downloadBlob(blob, project.title + ".novel-project.json");
}
