// Which folder books this page has read from their folders. The library
// copy in local storage keeps a folder book without its texts, so until its
// folder has answered in this page (after a start, a reload of the page, a
// switch or an opening) the texts the page holds are placeholders: nothing
// may show them as the book, take edits into them, or save them anywhere.
import { activeProjectOf } from "../model/library";
import { isFolderProject } from "../model/paths";
import { isDesktopHost } from "../host/bridge";
import type { ProjectLibrary } from "../model/records";

/** What a folder last answered, by project id: its texts, or why it could not be read. */
export type FolderRead = { dirPath: string; kind: "read" } | { dirPath: string; kind: "failed"; reason: string };

export type FolderReads = Readonly<Record<string, FolderRead>>;

/** Whether the active book's texts may be shown and edited. */
export type TextsAccess = { kind: "open" } | { kind: "reading" } | Extract<FolderRead, { kind: "failed" }>;

const OPEN: TextsAccess = { kind: "open" };
const READING: TextsAccess = { kind: "reading" };

/** True when the project's texts were read from `dirPath` in this page. */
export function textsReadFrom(reads: FolderReads, projectId: string, dirPath: string): boolean {
  const read = reads[projectId];
  return read !== undefined && read.kind === "read" && read.dirPath === dirPath;
}

/**
 * The active project's access (the same value for the same reads, so a
 * component selecting it re-renders only when it changes): open for a local
 * project and outside the desktop host, where no folder gives texts.
 */
export function activeTextsAccess(library: ProjectLibrary, reads: FolderReads): TextsAccess {
  const project = activeProjectOf(library);
  if (!isDesktopHost() || !isFolderProject(project.dirPath)) return OPEN;
  const read = reads[project.id];
  if (read === undefined || read.dirPath !== project.dirPath) return READING;
  return read.kind === "read" ? OPEN : read;
}

/** The reads with the project's entry replaced, or removed when `read` is null. */
export function withFolderRead(reads: FolderReads, projectId: string, read: FolderRead | null): FolderReads {
  const next = { ...reads };
  if (read) next[projectId] = read;
  else delete next[projectId];
  return next;
}
