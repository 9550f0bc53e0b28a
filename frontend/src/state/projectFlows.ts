// Operations on whole projects: create, open, switch, rename, remove, move
// into the data root, backups and restore, the sample novel, imported
// projects and the JSON download, with the dialogs that lead to them. Each
// takes the workspace store; messages and questions go through the notify
// port.
//
// Whenever the active project is about to change, pending saves of the
// project being left are written first, so an edit made just before a switch
// still reaches that project's folder.
import type { BackupEntry, ProjectLibrary, ProjectState } from "../model/records";
import { nowIso } from "../model/records";
import { backupTimeText } from "../model/backupTime";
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
import { ask, confirm, notify } from "../host/notify";
import { isBrowserPlaceholderPath, isFolderProject, isPathWithin } from "../model/paths";
import { createProjectTemplate } from "../model/projects";
import { SAMPLE_PROJECT_ID, buildSampleProject } from "../model/sampleProject";
import { activeProjectOf, folderBase, libraryCopyIsNewer, mergeLoaded, replaceWithLoaded } from "../model/library";
import { requestProjectRemoval } from "../model/projectRemoval";
import { downloadBlob } from "../host/download";
import { resolveDataRoot } from "./dataRootFlows";
import type { ProjectNameMode, WorkspaceStore } from "./workspaceStore";

const DESKTOP_ONLY = "请下载并运行桌面版程序后再使用此功能。";

/**
 * Library values that hold exactly what their folder gave back a moment
 * ago: making one active loads nothing more, so an opened book's text is
 * read once.
 */
const freshFromFolder = new WeakSet<ProjectState>();

/** The library with the project of the loaded state's id replaced by it (see replaceWithLoaded), noted as the folder's state. */
function takeLoaded(store: WorkspaceStore, library: ProjectLibrary, loaded: ProjectState, dirPath: string): ProjectLibrary {
  const next = replaceWithLoaded(library, loaded, dirPath);
  const shown = next.projects.find((p) => p.id === loaded.id);
  store.saver.noteFolderState(dirPath, folderBase(loaded, dirPath));
  store.folderAnswered(loaded.id, dirPath);
  if (shown) freshFromFolder.add(shown);
  return next;
}

/** The folder holds `state` now: the base of the next change set, and no reload needed to show it. */
export function noteFolderState(store: WorkspaceStore, dirPath: string, state: ProjectState, shown: ProjectState): void {
  store.saver.noteFolderState(dirPath, state);
  store.folderAnswered(shown.id, dirPath);
  freshFromFolder.add(shown);
}

/** A loaded state as the library shows it, merged with the copy it replaces, noted as what its folder holds. */
function shownFromFolder(store: WorkspaceStore, loaded: ProjectState, dirPath: string, previous: ProjectState | undefined): ProjectState {
  const shown = mergeLoaded(loaded, dirPath, previous);
  noteFolderState(store, dirPath, folderBase(loaded, dirPath), shown);
  return shown;
}

/** Writes the library at once (library-level operations). */
function storeNow(store: WorkspaceStore): void {
  store.saver.writeLibraryNow();
}

async function activate(store: WorkspaceStore, build: (library: ProjectLibrary) => ProjectLibrary): Promise<void> {
  await store.saver.flush();
  store.setLibrary(build(store.getState().library));
}

function appendAndActivate(project: ProjectState) {
  return (library: ProjectLibrary): ProjectLibrary => ({
    activeProjectId: project.id,
    projects: [...library.projects, project],
  });
}

function newProjectDefaultName(library: ProjectLibrary): string {
  return "新小说项目 " + (library.projects.length + 1);
}

/** Confirming the new-project dialog; true when the dialog may close. */
export async function confirmCreateProject(store: WorkspaceStore, input: string): Promise<boolean> {
  const title = input.trim();
  if (!title) return false;
  let project: ProjectState | null;
  if (isDesktopHost()) {
    const root = await resolveDataRoot(store);
    if (!root) return false;
    project = await createProjectUnderRoot(root, title);
    if (!project) return false;
  } else {
    project = createProjectTemplate(store.getState().library.projects.length + 1, title);
  }
  await activate(store, appendAndActivate(project));
  storeNow(store);
  store.selectEntity(null);
  store.setView("write");
  return true;
}

/** Opens the project-name dialog: a numbered new title, or the active project's title to rename. */
export function openProjectNameDialog(store: WorkspaceStore, mode: ProjectNameMode): void {
  const { library } = store.getState();
  const value = mode === "create" ? newProjectDefaultName(library) : activeProjectOf(library).title;
  store.updateDialogs({ projectName: { mode, value } });
}

/** The project-name dialog's confirmation: creates or renames, and closes the dialog when that succeeded. */
export async function confirmProjectNameDialog(store: WorkspaceStore): Promise<void> {
  const dialog = store.getState().dialogs.projectName;
  if (!dialog) return;
  const done =
    dialog.mode === "rename" ? confirmRenameProject(store, dialog.value) : await confirmCreateProject(store, dialog.value);
  if (done) store.updateDialogs({ projectName: null });
}

/** Confirming the rename dialog; true when the dialog may close. */
export function confirmRenameProject(store: WorkspaceStore, input: string): boolean {
  const title = input.trim();
  if (!title) return false;
  store.updateActiveProject((p) => ({ ...p, title }));
  store.saver.markEdited();
  // Library and folder at once; the save is queued behind any running one.
  void store.saver.saveNow();
  return true;
}

/** A real folder picked by the writer; null when cancelled or in web debug mode (after `webDebugAlert`). */
async function pickRealFolder(store: WorkspaceStore, webDebugAlert: string): Promise<string | null> {
  const folder = await selectDirectory(store.getState().dataRoot.dataRoot || null);
  if (!folder) return null;
  if (isBrowserPlaceholderPath(folder)) {
    notify(webDebugAlert + DESKTOP_ONLY);
    return null;
  }
  return folder;
}

export async function createProjectInChosenFolder(store: WorkspaceStore): Promise<void> {
  const folder = await pickRealFolder(store, "网页版调试模式下，无法创建真实物理目录。");
  if (!folder) return;
  const answer = ask("请输入新本地小说的名称：", "未命名小说项目");
  if (!answer || !answer.trim()) return;
  const project = await createProjectUnderRoot(folder, answer.trim());
  if (!project) return;
  await activate(store, appendAndActivate(project));
  store.selectEntity(null);
  store.setView("write");
}

export async function openFolderProject(store: WorkspaceStore): Promise<void> {
  const folder = await pickRealFolder(store, "网页版调试模式下，无法加载真实物理目录。");
  if (!folder) return;
  const loaded = await loadProject(folder);
  if (!loaded) return;
  await activate(store, (library) => {
    let matched = false;
    const take = (previous: ProjectState | undefined) => shownFromFolder(store, loaded, folder, previous);
    const projects = library.projects.map((p) => {
      if (p.id !== loaded.id && p.dirPath !== folder) return p;
      matched = true;
      return take(p);
    });
    if (!matched) projects.push(take(undefined));
    return { activeProjectId: loaded.id, projects };
  });
  store.selectEntity(null);
  store.setView("write");
}

export async function switchProject(store: WorkspaceStore, projectId: string): Promise<void> {
  await activate(store, (library) => ({ ...library, activeProjectId: projectId }));
  store.selectEntity(null);
  store.setView("write");
}

/** A folder's answer: the state it holds, or why it could not be read. */
type FolderAnswer = { loaded: ProjectState; reason?: undefined } | { loaded: null; reason: string };

/** Reads a book at its activation; the editor area shows why a folder cannot be read, so no alert. */
async function readFolder(dirPath: string): Promise<FolderAnswer> {
  let reason = "";
  const loaded = await loadProject(dirPath, { quiet: true, failed: (error) => (reason = error) });
  return loaded ? { loaded } : { loaded: null, reason: reason || "无法读取项目文件夹。" };
}

/**
 * The load of the active folder project started before the workspace was
 * first drawn, waiting for the reload on activation to take it.
 */
const earlyLoads = new WeakMap<WorkspaceStore, { dirPath: string; loaded: Promise<FolderAnswer> }>();

/**
 * Starts reading the active folder project at once, so that the folder's
 * answer is on its way while the page draws its first picture; the reload
 * on activation then takes this answer instead of asking again.
 */
export function loadActiveProjectEarly(store: WorkspaceStore): void {
  const project = activeProjectOf(store.getState().library);
  if (!isDesktopHost() || !isFolderProject(project.dirPath) || freshFromFolder.has(project)) return;
  earlyLoads.set(store, { dirPath: project.dirPath, loaded: readFolder(project.dirPath) });
}

/** The early load of `dirPath` when one is waiting (it is taken once), else a new load. */
function loadForActivation(store: WorkspaceStore, dirPath: string): Promise<FolderAnswer> {
  const early = earlyLoads.get(store);
  earlyLoads.delete(store);
  return early && early.dirPath === dirPath ? early.loaded : readFolder(dirPath);
}

/**
 * Reload of a folder project from its folder when it becomes active. A
 * library copy holding edits the folder never received (a failed or
 * unfinished save) is kept, and saved again instead of being replaced;
 * never one stored without its texts, whose texts only the folder has.
 * Until the folder answers, the book is being read (read-only, nothing
 * saved); a folder that cannot be read leaves it so, with the reason.
 */
export async function reloadOnActivation(store: WorkspaceStore, projectId: string): Promise<void> {
  const project = store.getState().library.projects.find((p) => p.id === projectId);
  if (!project || !isDesktopHost() || !isFolderProject(project.dirPath)) return;
  if (freshFromFolder.has(project)) return;
  const dirPath = project.dirPath;
  store.folderReading(projectId);
  const { loaded, reason } = await loadForActivation(store, dirPath);
  if (!loaded) return store.folderUnreadable(projectId, dirPath, reason);
  if (loaded.id !== projectId) {
    return store.folderUnreadable(projectId, dirPath, "该文件夹中现在是另一个项目《" + loaded.title + "》。");
  }
  store.saver.noteFolderState(dirPath, folderBase(loaded, dirPath));
  store.folderAnswered(loaded.id, dirPath);
  const library = store.getState().library;
  const copy = library.projects.find((p) => p.id === loaded.id);
  if (copy && !copy.textsInFolder && libraryCopyIsNewer(copy, loaded)) {
    if (library.activeProjectId === copy.id) store.saver.markEdited();
    return;
  }
  store.setLibrary(takeLoaded(store, library, loaded, dirPath));
  store.folderInStep(loaded.id);
}

/** The editor area's "read again" for a book whose folder could not be read. */
export function readActiveFolderAgain(store: WorkspaceStore): Promise<void> {
  return reloadOnActivation(store, activeProjectOf(store.getState().library).id);
}

/** Opens the removal dialog: blocked for the last project, else behind a 5-second countdown. */
export function openProjectRemoval(store: WorkspaceStore, projectId: string): void {
  const request = requestProjectRemoval(store.getState().library, projectId);
  if (!request) return;
  store.updateDialogs({ projectRemoval: request, countdown: request.blockedReason ? 0 : 5 });
}

export function closeProjectRemoval(store: WorkspaceStore): void {
  store.updateDialogs({ projectRemoval: null, countdown: 0 });
}

/** Removes the project from the library; its folder stays where it is. */
export async function removeProject(store: WorkspaceStore, projectId: string): Promise<void> {
  if (store.getState().library.projects.length <= 1) return;
  await activate(store, (library) => {
    const projects = library.projects.filter((p) => p.id !== projectId);
    const activeProjectId = library.activeProjectId === projectId ? projects[0].id : library.activeProjectId;
    return { activeProjectId, projects };
  });
  storeNow(store);
  store.selectEntity(null);
  store.clearSearch();
  store.setView("write");
}

export async function moveActiveProjectToDataRoot(store: WorkspaceStore): Promise<void> {
  if (!isDesktopHost()) {
    notify("网页调试模式无法迁移真实项目目录，请使用桌面端。");
    return;
  }
  const root = await resolveDataRoot(store);
  if (!root) return;
  const project = activeProjectOf(store.getState().library);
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
    if (!(await store.saver.saveNow())) return;
    store.saver.setOperationStatus("saving");
    const copyPath = await copyProjectToRoot(project.dirPath, root, project.title);
    if (!copyPath) return store.saver.setOperationStatus("error");
    const loaded = await loadProject(copyPath);
    if (!loaded) return store.saver.setOperationStatus("error");
    const library = store.getState().library;
    const take = (p: ProjectState) => shownFromFolder(store, loaded, copyPath, p);
    store.setLibrary({
      activeProjectId: loaded.id,
      projects: library.projects.map((p) => (p.id === project.id ? take(p) : p)),
    });
    storeNow(store);
  } else {
    store.saver.setOperationStatus("saving");
    const newDir = await reserveProjectDirectory(root, project.title);
    if (!newDir) return store.saver.setOperationStatus("error");
    const moved: ProjectState = { ...activeProjectOf(store.getState().library), dirPath: newDir, updatedAt: nowIso() };
    if (!(await saveProject(newDir, moved))) {
      store.saver.setOperationStatus("error");
      notify("迁移失败：无法写入新项目目录。");
      return;
    }
    noteFolderState(store, newDir, moved, moved);
    const library = store.getState().library;
    store.setLibrary({ ...library, projects: library.projects.map((p) => (p.id === moved.id ? moved : p)) });
    storeNow(store);
  }
  store.saver.setOperationStatus("idle");
  notify("项目已迁移到数据目录。原目录未删除，确认无误后可自行备份或清理。");
}

/** Opens the backups dialog with the folder's list (a failed listing keeps the list shown before). */
export async function showBackups(store: WorkspaceStore): Promise<void> {
  const project = activeProjectOf(store.getState().library);
  if (!isFolderProject(project.dirPath)) {
    notify("网页版调试模式下暂不支持备份管理。" + DESKTOP_ONLY);
    return;
  }
  const list = await listProjectBackups(project.dirPath);
  store.updateDialogs({ backups: list ?? store.getState().dialogs.backups, backupsOpen: true });
}

/** The dialog's manual backup; marked as running until its message has been shown. */
export async function manualBackup(store: WorkspaceStore): Promise<void> {
  store.updateDialogs({ backingUp: true });
  const made = await backUpNow(store);
  if (!made) {
    store.updateDialogs({ backingUp: false });
    return;
  }
  const { manualBackups } = store.getState().dialogs;
  store.updateDialogs({ backingUp: false, backups: made.list, manualBackups: [...manualBackups, ...made.manual] });
}

/**
 * The new backup list on success, with the rolling backup this call made
 * (the back end names it like a timed one, so it is found as the rolling
 * name that the list taken just before did not hold); null otherwise.
 */
async function backUpNow(store: WorkspaceStore): Promise<{ list: BackupEntry[]; manual: string[] } | null> {
  const project = activeProjectOf(store.getState().library);
  if (!isFolderProject(project.dirPath)) return null;
  const dirPath = project.dirPath;
  // A backup copies the folder: bring it up to date first.
  await store.saver.saveNow();
  const before = new Set((await listProjectBackups(dirPath))?.map((entry) => entry.name));
  if (!(await backupProject(dirPath))) {
    notify("❌ 备份失败，请检查目录权限。");
    return null;
  }
  const list = await listProjectBackups(dirPath);
  notify("✓ 备份成功！已在 backups/ 目录下创建最新的历史滚动与日备份副本。");
  if (!list) return null;
  const manual = list.filter((entry) => entry.type === "auto" && !before.has(entry.name)).map((entry) => entry.name);
  return { list, manual };
}

/**
 * Restores a backup into the active project's folder. Saves stay suspended
 * from the confirmation until the restored state is loaded, so neither a
 * pending nor a running save can write the old state over the restore.
 * The backups dialog closes once the restore succeeded.
 */
export async function restoreBackup(store: WorkspaceStore, entry: BackupEntry): Promise<void> {
  const project = activeProjectOf(store.getState().library);
  if (!isFolderProject(project.dirPath)) return;
  const dirPath = project.dirPath;
  const question = "⚠️ 警告：确定要从备份 [" + backupTimeText(entry) + "] 还原项目吗？\n当前工作区的所有未保存内容都将被覆盖，该操作不可撤销！";
  if (!confirm(question)) return;
  store.saver.setOperationStatus("saving");
  await store.saver.suspend();
  try {
    if (!(await restoreProjectBackup(dirPath, entry.name))) {
      store.saver.setOperationStatus("error");
      notify("错误：还原备份文件失败，请检查目录权限或文件占用。");
      return;
    }
    const loaded = await loadProject(dirPath);
    if (!loaded) {
      store.saver.setOperationStatus("error");
      notify("错误：从备份加载项目失败，还原可能不完整。");
      return;
    }
    store.setLibrary(takeLoaded(store, store.getState().library, loaded, dirPath));
    store.saver.setOperationStatus("idle");
    notify("✓ 成功！项目已还原至备份版本：\n[" + backupTimeText(entry) + "]");
    store.updateDialogs({ backupsOpen: false });
  } finally {
    store.saver.resume();
  }
}

export async function importSampleProject(store: WorkspaceStore): Promise<void> {
  const existing = store.getState().library.projects.find((p) => p.id === SAMPLE_PROJECT_ID);
  if (existing) {
    await activate(store, (library) => ({ ...library, activeProjectId: SAMPLE_PROJECT_ID }));
    store.updateActiveProject((p) => p);
    notify("已为您切换至官方示例小说项目《vade》！");
    return;
  }
  await activate(store, appendAndActivate(buildSampleProject()));
  storeNow(store);
  store.updateActiveProject((p) => p);
  notify("🎉 官方经典悬疑小说示例《vade》导入成功！\n已自动为您切换项目，快去右侧运行「设定一致体检」吧！");
}

export async function addImportedProject(store: WorkspaceStore, project: ProjectState): Promise<void> {
  await activate(store, appendAndActivate(project));
  storeNow(store);
  store.selectEntity(null);
  store.setView("write");
}

export function downloadProjectJson(project: ProjectState): void {
  const blob = new Blob([JSON.stringify(project, null, 2)], { type: "application/json;charset=utf-8" });
  downloadBlob(blob, project.title + ".novel-project.json");
}
