// The project library in local storage: read once at start, written on
// every save. Folder projects are kept there without their texts: their
// folders hold them, and a long book alone is more than local storage takes.
// For the same reason a save that only carries text typed into such a
// project leaves local storage as it is (see `LibraryWriter`).
import type { ProjectLibrary, ProjectState } from "../model/records";
import {
  demoLibrary,
  keepStoredProjects,
  libraryForStorage,
  parseLegacyProject,
  parseLibrary,
  storedProjectsById,
  storedWithTexts,
  typedProjects,
} from "../model/library";
import type { RefusedWrite } from "../model/storageWarning";
import { STORAGE_KEYS, readText, writeText } from "./storageKeys";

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

/** How a library write went. */
export type LibraryWrite = { stored: true } | ({ stored: false } & RefusedWrite);

/**
 * Writes the library as local storage keeps it (folder projects without
 * their texts, unless `keepFolderTexts` holds for them: see
 * `libraryForStorage`). When local storage refuses it (quota), writes what
 * still fits without replacing any local project's stored text by less
 * than its whole new one: the project list, the folder projects, and each
 * local project as stored before. If even that is refused, the text stored
 * before stays untouched.
 */
export function saveLibrary(library: ProjectLibrary, keepFolderTexts: (project: ProjectState) => boolean): LibraryWrite {
  const whole = libraryForStorage(library, keepFolderTexts);
  if (writeText(STORAGE_KEYS.library, JSON.stringify(whole))) return { stored: true };
  const fallback = keepStoredProjects(whole, storedProjectsById(readText(STORAGE_KEYS.library)));
  const listStored = writeText(STORAGE_KEYS.library, JSON.stringify(fallback.library));
  return { stored: false, listStored, leftOut: fallback.leftOut };
}

/**
 * Writes the library through `saveLibrary`, remembering what it stored.
 * A library that differs from the one last stored only in texts typed into
 * folder projects kept without their texts (now and then) is not written
 * again: what local storage would gain is the projects' times and daily
 * counts, which their folders keep as well and a reload takes from there,
 * while the write itself costs the page the whole library's JSON on every
 * save of a long book. Should the folder save fail, the caller writes the
 * library again with that project's texts (`keepFolderTexts` then holds),
 * which is a change this writer never skips.
 */
export class LibraryWriter {
  private last: { library: ProjectLibrary; withoutTexts: ReadonlySet<string> } | null = null;
  private readonly keepFolderTexts: (project: ProjectState) => boolean;

  constructor(keepFolderTexts: (project: ProjectState) => boolean) {
    this.keepFolderTexts = keepFolderTexts;
  }

  write(library: ProjectLibrary): LibraryWrite {
    if (this.holds(library)) return { stored: true };
    const write = saveLibrary(library, this.keepFolderTexts);
    this.last = write.stored ? { library, withoutTexts: this.storedWithoutTexts(library) } : null;
    return write;
  }

  private holds(library: ProjectLibrary): boolean {
    if (!this.last) return false;
    const { withoutTexts } = this.last;
    const typed = typedProjects(this.last.library, library);
    return (
      typed !== null &&
      typed.every((p) => !p.textsInFolder && withoutTexts.has(p.id) && !storedWithTexts(p, this.keepFolderTexts))
    );
  }

  private storedWithoutTexts(library: ProjectLibrary): Set<string> {
    return new Set(library.projects.filter((p) => !storedWithTexts(p, this.keepFolderTexts)).map((p) => p.id));
  }
}

/** The marker of the library's third reset, set once at start; nothing reads it. */
export function markLibraryReset(): void {
  if (readText(STORAGE_KEYS.libraryResetV3) !== "true") writeText(STORAGE_KEYS.libraryResetV3, "true");
}
