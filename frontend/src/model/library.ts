// The project library: reading its stored text, and the pure changes the
// workspace makes to it. Local storage itself is host/libraryStorage.ts.
import type { ProjectLibrary, ProjectState } from "./records";
import { nowIso } from "./records";
import { demoProject } from "./projects";
import { normalizeProjectState } from "./normalize";
import { isFolderProject } from "./paths";

export function demoLibrary(): ProjectLibrary {
  return { activeProjectId: demoProject.id, projects: [demoProject] };
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The library stored as `text`; null when the text cannot be read as one. */
export function parseLibrary(text: string): ProjectLibrary | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isPlainObject(parsed) || !Array.isArray(parsed.projects)) return null;
  if (!parsed.projects.every(isPlainObject)) return null;
  const projects = parsed.projects.map((p) => normalizeProjectState(p as Partial<ProjectState>));
  if (projects.length === 0) return demoLibrary();
  const stored = typeof parsed.activeProjectId === "string" ? parsed.activeProjectId : "";
  return { activeProjectId: stored || projects[0].id, projects };
}

/** The library of the single project an earlier version stored; null when unreadable. */
export function parseLegacyProject(text: string): ProjectLibrary | null {
  try {
    const parsed: unknown = JSON.parse(text);
    if (!isPlainObject(parsed)) return null;
    const project = normalizeProjectState(parsed as Partial<ProjectState>);
    return { activeProjectId: project.id, projects: [project] };
  } catch {
    return null;
  }
}

export function activeProjectOf(library: ProjectLibrary): ProjectState {
  return (
    library.projects.find((p) => p.id === library.activeProjectId) ??
    library.projects[0] ??
    demoProject
  );
}

export type ProjectChange = ProjectState | ((current: ProjectState) => ProjectState);

/** Applies a change to the active project and renews its `updatedAt`. */
export function applyToActiveProject(library: ProjectLibrary, change: ProjectChange): ProjectLibrary {
  const index = library.projects.findIndex((p) => p.id === library.activeProjectId);
  if (index < 0) return library;
  const current = library.projects[index];
  const next = typeof change === "function" ? change(current) : change;
  const projects = library.projects.slice();
  projects[index] = { ...next, updatedAt: nowIso() };
  return { ...library, projects };
}

/** Keys the back end never returns; a loaded state keeps the library's values. */
export const FRONT_END_KEYS = [
  "globalOutline",
  "worldRules",
  "mainPlotline",
  "timelineThreads",
  "dailyWordCounts",
] as const;

/**
 * A front-end key's value as a folder gives it back, or undefined when the
 * folder has none of the key's kind (texts, a list of thread objects, a map
 * of daily counts). A folder is outside input: a damaged or hand-edited
 * value must not reach the views that read these keys.
 */
function folderValue(key: (typeof FRONT_END_KEYS)[number], value: unknown): unknown {
  if (value === undefined || value === null) return undefined;
  const isObject = (v: unknown) => v !== null && typeof v === "object" && !Array.isArray(v);
  // A sound list is kept as the same value: the folder's own members stay
  // unchanged for the change sets that start from them.
  if (key === "timelineThreads")
    return Array.isArray(value) ? (value.every(isObject) ? value : value.filter(isObject)) : undefined;
  if (key === "dailyWordCounts") return isObject(value) ? value : undefined;
  return typeof value === "string" ? value : undefined;
}

/**
 * A loaded folder state with its folder. The front-end keys come from the
 * folder when it holds them (the folder's state is the one being taken),
 * else from the copy it replaces: folders saved before they kept these keys
 * have none.
 */
export function mergeLoaded(loaded: ProjectState, dirPath: string, previous: ProjectState | undefined): ProjectState {
  const merged: ProjectState = { ...loaded, dirPath };
  // The folder's texts are real: whatever the library copy said of them.
  delete merged.textsInFolder;
  for (const key of FRONT_END_KEYS) {
    const value = folderValue(key, loaded[key]) ?? previous?.[key];
    if (value === undefined) delete merged[key];
    else Object.assign(merged, { [key]: value });
  }
  return merged;
}

/**
 * What a folder holds as the page keeps it: the loaded state merged with no
 * library copy. The base of the change sets saved into that folder; it
 * shares every member with `mergeLoaded` of the same state, so a book left
 * as it was opened sends an empty change set, and one whose folder lacked a
 * page member the library copy had sends that member.
 */
export function folderBase(loaded: ProjectState, dirPath: string): ProjectState {
  return mergeLoaded(loaded, dirPath, undefined);
}

/** Replaces the project with the loaded state's id (matched by id, never by position). */
export function replaceWithLoaded(library: ProjectLibrary, loaded: ProjectState, dirPath: string): ProjectLibrary {
  return {
    ...library,
    projects: library.projects.map((p) => (p.id === loaded.id ? mergeLoaded(loaded, dirPath, p) : p)),
  };
}

/**
 * True when the library copy holds changes the folder has not received:
 * its `updatedAt` is later than that of the state the folder returned. The
 * back end stores `updatedAt` exactly as it was sent, so the folder's value
 * is that of its last successful save.
 */
export function libraryCopyIsNewer(copy: ProjectState, loaded: ProjectState): boolean {
  const mine = Date.parse(copy.updatedAt);
  const theirs = Date.parse(loaded.updatedAt);
  if (Number.isNaN(mine) || Number.isNaN(theirs)) return false;
  return mine > theirs;
}

/**
 * After a failed folder save: the project's library copy, stamped later than
 * the state that was sent. The back end may have committed that state's
 * `updatedAt` before a file failed, so without a later time the reload on
 * activation would take the folder's older texts for the newest copy.
 */
export function markNewerThanSent(library: ProjectLibrary, sent: ProjectState): ProjectLibrary {
  const index = library.projects.findIndex((p) => p.id === sent.id);
  if (index < 0) return library;
  const sentTime = Date.parse(sent.updatedAt);
  const time = Number.isNaN(sentTime) ? Date.now() : Math.max(Date.now(), sentTime + 1);
  const projects = library.projects.slice();
  projects[index] = { ...projects[index], updatedAt: new Date(time).toISOString() };
  return { ...library, projects };
}

/**
 * A folder project as local storage keeps it: without its texts and
 * snapshots, which its folder holds, and marked so that nothing takes the
 * emptied texts for real ones before the folder has been read.
 */
export function withoutFolderTexts(project: ProjectState): ProjectState {
  return {
    ...project,
    documents: project.documents.map((doc) => ({ ...doc, content: "" })),
    snapshots: [],
    textsInFolder: true,
  };
}

/**
 * The library as local storage keeps it. A local project keeps everything:
 * the page is its only store. A folder project keeps its texts only when
 * `keepFolderTexts` says its folder is behind the page (its last save
 * there failed) and it has been read from its folder since it was stored
 * without them; otherwise the folder is the store of its texts and only its
 * list entry, outline and page-kept keys are stored.
 */
export function libraryForStorage(
  library: ProjectLibrary,
  keepFolderTexts: (project: ProjectState) => boolean,
): ProjectLibrary {
  return {
    ...library,
    projects: library.projects.map((p) => (storedWithTexts(p, keepFolderTexts) ? p : withoutFolderTexts(p))),
  };
}

/** Whether `libraryForStorage` keeps the project with its texts. */
export function storedWithTexts(project: ProjectState, keepFolderTexts: (project: ProjectState) => boolean): boolean {
  return !isFolderProject(project.dirPath) || (!project.textsInFolder && keepFolderTexts(project));
}

/** What typing into a chapter changes in a project besides its documents' texts and times. */
const TYPING_MEMBERS: ReadonlySet<string> = new Set(["documents", "updatedAt", "dailyWordCounts"]);
const TYPED_DOCUMENT_MEMBERS: ReadonlySet<string> = new Set(["content", "updatedAt"]);

/** True when the two records differ at most in the members listed (compared by identity). */
function differOnlyIn(a: object, b: object, members: ReadonlySet<string>): boolean {
  const x = a as Record<string, unknown>;
  const y = b as Record<string, unknown>;
  for (const key of Object.keys(x)) if (!members.has(key) && x[key] !== y[key]) return false;
  for (const key of Object.keys(y)) if (!members.has(key) && !(key in x) && y[key] !== undefined) return false;
  return true;
}

/**
 * The projects of `next` that differ from those of `before` only as typing
 * changes them: their documents' texts and times, their own time and the
 * daily counts. Null when anything else differs: the active project, the
 * project list, any other member, a document added, removed or moved.
 * Records are never changed in place, so unchanged ones are the same objects.
 */
export function typedProjects(before: ProjectLibrary, next: ProjectLibrary): ProjectState[] | null {
  if (before.activeProjectId !== next.activeProjectId || before.projects.length !== next.projects.length) return null;
  const typed: ProjectState[] = [];
  for (let i = 0; i < next.projects.length; i++) {
    const was = before.projects[i];
    const now = next.projects[i];
    if (was === now) continue;
    if (was.id !== now.id || !differOnlyIn(was, now, TYPING_MEMBERS)) return null;
    if (was.documents.length !== now.documents.length) return null;
    for (let d = 0; d < now.documents.length; d++) {
      const doc = now.documents[d];
      const old = was.documents[d];
      if (doc !== old && !differOnlyIn(old, doc, TYPED_DOCUMENT_MEMBERS)) return null;
    }
    typed.push(now);
  }
  return typed;
}

/** The projects of a stored library text by id, as stored; empty when the text cannot be read. */
export function storedProjectsById(text: string | null): Map<string, unknown> {
  const byId = new Map<string, unknown>();
  if (text === null) return byId;
  try {
    const parsed: unknown = JSON.parse(text);
    if (!isPlainObject(parsed) || !Array.isArray(parsed.projects)) return byId;
    for (const p of parsed.projects) if (isPlainObject(p) && typeof p.id === "string") byId.set(p.id, p);
  } catch {
    // nothing readable is stored
  }
  return byId;
}

/**
 * What local storage can still take when the whole library does not fit.
 * `library` is the library as it would be stored (see `libraryForStorage`);
 * every project in it stored with its texts (a local project, or a folder
 * project whose folder is behind) whose stored copy differs is put back as
 * stored; one never stored before is left out when local, and kept without
 * its texts when its folder holds them. The project list and the folder
 * projects are then stored, and no stored text is replaced by anything but
 * the whole new one. `leftOut` holds the ids of the projects whose latest
 * state is not in it.
 */
export function keepStoredProjects(
  library: ProjectLibrary,
  stored: Map<string, unknown>,
): { library: ProjectLibrary; leftOut: string[] } {
  const leftOut: string[] = [];
  const projects: ProjectState[] = [];
  for (const p of library.projects) {
    const before = stored.get(p.id);
    if (p.textsInFolder || (before !== undefined && JSON.stringify(before) === JSON.stringify(p))) {
      projects.push(p);
      continue;
    }
    leftOut.push(p.id);
    if (before !== undefined) projects.push(before as ProjectState);
    else if (isFolderProject(p.dirPath)) projects.push(withoutFolderTexts(p));
  }
  return { library: { ...library, projects }, leftOut };
}
