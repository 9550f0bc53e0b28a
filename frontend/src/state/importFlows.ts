// Taking an imported project into the workspace. An imported book can be
// far larger than local storage holds (a 3-million-character book is over
// its quota), so in the desktop host it becomes a folder project under the
// data root before it is added; in web mode the writer is told at once when
// the library could not be stored, before the book is lost with the page.
//
// A book of hundreds of megabytes never crosses the bridge whole: the folder
// first gets the project without its chapters' texts, then the texts in
// change sets of a few megabytes each. A book that could not be sent so is
// refused before anything is made; a write that fails takes back the folder
// made for it, so a failed import leaves nothing behind.
import type { DocumentRecord, ProjectState } from "../model/records";
import { isFolderProject } from "../model/paths";
import { projectChanges } from "../model/projectChanges";
import {
  discardReservedProjectDirectory,
  isDesktopHost,
  reserveProjectDirectory,
  saveProject,
  saveProjectChanges,
} from "../host/bridge";
import { MAX_CALL_UNITS } from "../host/shellBinding";
import { notify } from "../host/notify";
import { nextTask } from "../host/slices";
import { resolveDataRoot } from "./dataRootFlows";
import { addImportedProject, noteFolderState } from "./projectFlows";
import type { WorkspaceStore } from "./workspaceStore";

export const IMPORT_WRITE_FAILED = "导入失败：无法在数据目录中写入新项目文件夹。";
export const IMPORT_NOT_STORED =
  "⚠️ 导入的小说超出了浏览器本地存储的容量，未能保存；关闭或刷新页面后它将丢失。请立即通过「文件 ▾ → 备份项目 JSON」导出，或在桌面版中导入。";
export const IMPORT_FOLDER_LEFT = "未完成的项目文件夹未能删除，请手动删除：";

/** Characters of chapter records sent in one change set, at most (a longer chapter goes alone). */
export const PART_UNITS = 4 * 1024 * 1024;
/**
 * Chapters in one change set, at most. The back end rewrites a change set's
 * rows one by one, and the whole search index once more than about an
 * eighth of its rows change: parts of a few chapters each keep every part's
 * writing to its own chapters.
 */
export const PART_CHAPTERS = 100;
// Room in a call for what is not a chapter: the folder path, the base and
// the positions of the chapters sent before.
const CALL_MARGIN = 64 * 1024;
/** Characters measured between two pauses, so that the page keeps answering. */
const SLICE_CHARS = 4 << 20;

export function chapterTooLong(number: number, title: string, chars: number): string {
  return (
    "导入失败：第 " +
    number +
    " 章「" +
    title +
    "」过长（约 " +
    Math.round(chars / 10000) +
    " 万字），无法写入项目文件夹。请修改分章规则，把它分成更短的章节后再导入。"
  );
}

export function tooManyChapters(count: number): string {
  return "导入失败：共 " + count + " 章，章节目录过大，无法写入项目文件夹。请检查分章规则后再导入。";
}

/**
 * Where each change set of the book's documents ends (the number of
 * documents sent once it is written), or why the book cannot be sent.
 */
export async function importParts(project: ProjectState): Promise<{ ends: number[] } | { refused: string }> {
  const { documents } = project;
  const positions = documents.length * (String(documents.length).length + 1);
  const outline = JSON.stringify({ ...project, documents: [] }, null, 2).length;
  if (outline + CALL_MARGIN > MAX_CALL_UNITS) return { refused: tooManyChapters(documents.length) };
  const ends: number[] = [];
  let units = 0;
  let chapters = 0;
  let measured = 0;
  for (const [i, document] of documents.entries()) {
    const size = JSON.stringify(document).length;
    measured += size;
    if (measured >= SLICE_CHARS) {
      measured = 0;
      await nextTask();
    }
    if (size + positions + CALL_MARGIN > MAX_CALL_UNITS) {
      const title = project.binder.find((b) => b.id === document.binderItemId)?.title ?? "";
      return { refused: chapterTooLong(i + 1, title, document.content.length) };
    }
    if (chapters > 0 && (units + size > PART_UNITS || chapters === PART_CHAPTERS)) {
      ends.push(i);
      units = 0;
      chapters = 0;
    }
    units += size;
    chapters += 1;
  }
  if (chapters > 0) ends.push(documents.length);
  return { ends };
}

/**
 * Writes the project into its new folder: its outline first, then its
 * documents a part at a time, each part a change set over what the folder
 * holds. `failed` hears the back end's reason.
 */
async function writeInParts(
  dirPath: string,
  project: ProjectState,
  ends: number[],
  failed: (error: string) => void,
): Promise<boolean> {
  const documents: DocumentRecord[] = project.documents;
  let written: ProjectState = { ...project, documents: [] };
  if (!(await saveProject(dirPath, written, failed))) return false;
  for (const end of ends) {
    const next = { ...written, documents: documents.slice(0, end) };
    if ((await saveProjectChanges(dirPath, projectChanges(written, next), failed)) !== "saved") return false;
    written = next;
  }
  return true;
}

/** True once the project is in the library and active. */
export async function takeImportedProject(store: WorkspaceStore, project: ProjectState): Promise<boolean> {
  let placed = project;
  if (isDesktopHost()) {
    const parts = await importParts(project);
    if ("refused" in parts) {
      notify(parts.refused);
      return false;
    }
    const root = await resolveDataRoot(store);
    if (!root) return false;
    const dirPath = await reserveProjectDirectory(root, project.title);
    if (!dirPath) return false;
    placed = { ...project, dirPath };
    let reason = "";
    if (!(await writeInParts(dirPath, placed, parts.ends, (error) => (reason ||= error)))) {
      const discarded = await discardReservedProjectDirectory(dirPath);
      notify(IMPORT_WRITE_FAILED + (reason ? "\n" + reason : "") + (discarded ? "" : "\n" + IMPORT_FOLDER_LEFT + dirPath));
      return false;
    }
    noteFolderState(store, dirPath, placed, placed);
  }
  await addImportedProject(store, placed);
  if (!isFolderProject(placed.dirPath) && store.getState().save.storageRefused) notify(IMPORT_NOT_STORED);
  return true;
}
