// The project library: reading it at start, writing it back, and the pure
// changes the workspace makes to it.
import type { ProjectLibrary, ProjectState } from "../model/records";
import { nowIso } from "../model/records";
import { demoProject } from "../model/projects";
import { normalizeProjectState } from "../model/normalize";
import { STORAGE_KEYS, readText, writeText } from "./storageKeys";

export function demoLibrary(): ProjectLibrary {
  return { activeProjectId: demoProject.id, projects: [demoProject] };
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function parseLibrary(text: string): ProjectLibrary | null {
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

function parseLegacyProject(text: string): ProjectLibrary | null {
  try {
    const parsed: unknown = JSON.parse(text);
    if (!isPlainObject(parsed)) return null;
    const project = normalizeProjectState(parsed as Partial<ProjectState>);
    return { activeProjectId: project.id, projects: [project] };
  } catch {
    return null;
  }
}

/**
 * Keeps a stored text that cannot be read under a key of its own before the
 * demo library takes its place: the first save would otherwise overwrite
 * projects that live nowhere else. An earlier kept copy is never replaced.
 */
function keepUnreadable(key: string, text: string): void {
  const base = `${key}.unreadable`;
  let aside = base;
  for (let n = 2; readText(aside) !== null; n += 1) aside = `${base}-${n}`;
  writeText(aside, text);
}

/** The library at start. Nothing is written here but an unreadable text kept aside; the first save stores it. */
export function loadLibrary(): ProjectLibrary {
  const text = readText(STORAGE_KEYS.library);
  if (text !== null) {
    const library = parseLibrary(text);
    if (library) return library;
    keepUnreadable(STORAGE_KEYS.library, text);
    return demoLibrary();
  }
  const legacy = readText(STORAGE_KEYS.legacyProject);
  if (legacy !== null) {
    const library = parseLegacyProject(legacy);
    if (library) return library;
    keepUnreadable(STORAGE_KEYS.legacyProject, legacy);
    return demoLibrary();
  }
  return demoLibrary();
}

/**
 * Writes the whole library. False when local storage refuses it (quota):
 * the text stored before stays untouched.
 */
export function saveLibrary(library: ProjectLibrary): boolean {
  return writeText(STORAGE_KEYS.library, JSON.stringify(library));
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

/** A loaded folder state with its folder and the front-end keys of the copy it replaces. */
export function mergeLoaded(loaded: ProjectState, dirPath: string, previous: ProjectState | undefined): ProjectState {
  const kept: Partial<ProjectState> = {};
  if (previous) {
    for (const key of FRONT_END_KEYS) {
      if (previous[key] !== undefined) Object.assign(kept, { [key]: previous[key] });
    }
  }
  return { ...loaded, ...kept, dirPath };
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
