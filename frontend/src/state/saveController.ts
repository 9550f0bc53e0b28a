// The save status machine and its timers: the debounced save 250 ms after
// the last edit, and at the latest 1 s after the first edit not yet sent
// (continuous typing never leaves a quiet 250 ms), saved -> idle after 2 s,
// the periodic save every 30 s of quiet, and the immediate save (Ctrl/Cmd+S).
// Only the periodic save ticks while nothing is pending.
//
// Saves run one at a time, in order, so a folder never receives an older
// state after a newer one. An edit made while a save is in flight keeps the
// status at "saving" and is written by the next save. While a backup is
// being restored, saves are suspended so the old state is never written
// over the restored folder.
//
// A folder save sends only what changed since the project's last state
// that reached its folder (a save or a load), and the whole state only when
// there is none known or the back end no longer holds it. A failed save
// keeps its changes pending: they go with the next one.
//
// A failed folder save stamps the project's library copy later than the
// state it sent and writes the library to local storage at once, so that
// after a restart the library copy, not the folder, counts as the newest.
import type { ProjectLibrary, ProjectState, SaveStatus } from "../model/records";
import { nowIso } from "../model/records";
import { activeProjectOf, markNewerThanSent } from "../model/library";
import { projectChanges, type ProjectChanges } from "../model/projectChanges";
import type { ChangesOutcome } from "../host/bridge";

export const DEBOUNCE_MS = 250;
export const MAX_WAIT_MS = 1000;
export const SAVED_TO_IDLE_MS = 2000;
export const PERIODIC_MS = 30000;

export interface SaveSnapshot {
  status: SaveStatus;
  /** Time of the last successful save (nowIso text). */
  lastSavedAt: string;
  /** True after local storage refused the library, until it accepts it again. */
  storageRefused: boolean;
}

export interface SaveEnv {
  getLibrary(): ProjectLibrary;
  /** Replaces the library (after a failed folder save renewed a project's time). */
  setLibrary(library: ProjectLibrary): void;
  /** Writes the library to local storage; false when refused. */
  writeLibrary(library: ProjectLibrary): boolean;
  isDesktopHost(): boolean;
  isFolderProject(dirPath: string | undefined): boolean;
  saveProject(dirPath: string, state: ProjectState): Promise<boolean>;
  saveProjectChanges(dirPath: string, changes: ProjectChanges): Promise<ChangesOutcome>;
  onChange(snapshot: SaveSnapshot): void;
}

type SaveKind = "debounced" | "immediate" | "periodic";

export class SaveController {
  private snapshot: SaveSnapshot;
  private edits = 0;
  private debounceTimer: ReturnType<typeof setTimeout> | null = null;
  private maxWaitTimer: ReturnType<typeof setTimeout> | null = null;
  /** A scheduled save is queued and has not started: it will take the newest library. */
  private saveWaiting = false;
  private idleTimer: ReturnType<typeof setTimeout> | null = null;
  private periodicTimer: ReturnType<typeof setInterval> | null = null;
  private queue: Promise<boolean> = Promise.resolve(true);
  private suspended = false;
  /** The last state known to be in a folder: the base of the next change set. */
  private folderState: { dirPath: string; state: ProjectState } | null = null;
  private env: SaveEnv;

  constructor(env: SaveEnv) {
    this.env = env;
    this.snapshot = { status: "idle", lastSavedAt: nowIso(), storageRefused: false };
  }

  get state(): SaveSnapshot {
    return this.snapshot;
  }

  start(): void {
    this.restartPeriodic();
  }

  dispose(): void {
    this.clearDebounce();
    this.clearIdle();
    if (this.periodicTimer !== null) clearInterval(this.periodicTimer);
    this.periodicTimer = null;
  }

  /** The library changed: the 30 s of quiet start again, a pending debounce too. */
  libraryChanged(): void {
    this.restartPeriodic();
    if (this.snapshot.status === "saving" && this.debounceTimer !== null) this.restartDebounce();
  }

  /** An edit: status "saving", the debounced save after the last one, at the latest the max-wait save. */
  markEdited(): void {
    this.edits += 1;
    this.clearIdle();
    this.update({ status: "saving" });
    this.restartDebounce();
  }

  /** Status set by a project operation (restore, move) that does its own writing. */
  setOperationStatus(status: SaveStatus): void {
    this.clearIdle();
    this.update({ status });
  }

  /** Ctrl/Cmd+S and the save button: save now; true when everything was written. */
  saveNow(): Promise<boolean> {
    this.clearDebounce();
    this.clearIdle();
    this.update({ status: "saving" });
    return this.enqueue("immediate");
  }

  /**
   * Writes what is pending now (a waiting debounce, or a failed save) and
   * waits for every save already running. Used before the active project
   * changes and before the program quits.
   */
  flush(): Promise<boolean> {
    const pending = this.debounceTimer !== null || this.snapshot.status === "saving" || this.snapshot.status === "error";
    this.clearDebounce();
    if (pending && !this.suspended) return this.enqueue("debounced");
    return this.queue;
  }

  /** Writes the library to local storage now (library-level operations). */
  writeLibraryNow(): boolean {
    const stored = this.env.writeLibrary(this.env.getLibrary());
    this.noteStorage(stored);
    return stored;
  }

  /** A folder now holds exactly `state` (it was loaded from there or written there whole). */
  noteFolderState(dirPath: string, state: ProjectState): void {
    this.folderState = { dirPath, state };
  }

  /** Stops every save until `resume`; resolves once no save is running. */
  async suspend(): Promise<void> {
    this.suspended = true;
    this.clearDebounce();
    await this.queue;
  }

  resume(): void {
    this.suspended = false;
  }

  private update(patch: Partial<SaveSnapshot>): void {
    this.snapshot = { ...this.snapshot, ...patch };
    this.env.onChange(this.snapshot);
  }

  private noteStorage(stored: boolean): void {
    if (this.snapshot.storageRefused === stored) this.update({ storageRefused: !stored });
  }

  /** The debounced or max-wait save: one queued behind a running save is enough. */
  private saveSoon(): void {
    this.clearDebounce();
    if (this.saveWaiting) return;
    this.saveWaiting = true;
    void this.enqueue("debounced");
  }

  private enqueue(kind: SaveKind): Promise<boolean> {
    const run = this.queue.then(() => {
      if (kind === "debounced") this.saveWaiting = false;
      return this.save(kind);
    });
    this.queue = run.catch(() => false);
    return run;
  }

  private async save(kind: SaveKind): Promise<boolean> {
    if (this.suspended) return false;
    const editsAtStart = this.edits;
    const library = this.env.getLibrary();
    const stored = this.env.writeLibrary(library);
    this.noteStorage(stored);
    const project = activeProjectOf(library);
    const folder = this.env.isDesktopHost() && this.env.isFolderProject(project.dirPath);
    // A local project has no other copy: refused storage is a failed save.
    const ok = folder ? await this.saveToFolder(project.dirPath as string, project) : stored;
    // A restore started meanwhile owns the status and the project now.
    if (this.suspended) return ok;
    if (folder && !ok) this.keepLibraryCopyNewest(project);
    const editedMeanwhile = this.edits !== editsAtStart;
    if (kind === "periodic") {
      if (ok) this.update({ lastSavedAt: nowIso() });
      else if (!editedMeanwhile) this.update({ status: "error" });
      return ok;
    }
    if (editedMeanwhile) {
      // Still "saving": the newer edit has its own save scheduled.
      if (this.debounceTimer === null) this.restartDebounce();
      return ok;
    }
    if (ok) {
      this.update({ status: "saved", lastSavedAt: nowIso() });
      this.idleTimer = setTimeout(() => {
        this.idleTimer = null;
        if (this.snapshot.status === "saved") this.update({ status: "idle" });
      }, SAVED_TO_IDLE_MS);
    } else {
      this.update({ status: "error" });
    }
    return ok;
  }

  /** What changed since the folder's known state, else the whole state. */
  private async saveToFolder(dirPath: string, project: ProjectState): Promise<boolean> {
    const known = this.folderState;
    if (known && known.dirPath === dirPath && known.state.id === project.id) {
      if (known.state === project) return true;
      const outcome = await this.env.saveProjectChanges(dirPath, projectChanges(known.state, project));
      if (outcome === "saved") this.noteFolderState(dirPath, project);
      if (outcome !== "no-base") return outcome === "saved";
    }
    const ok = await this.env.saveProject(dirPath, project);
    if (ok) this.noteFolderState(dirPath, project);
    return ok;
  }

  private keepLibraryCopyNewest(sent: ProjectState): void {
    this.env.setLibrary(markNewerThanSent(this.env.getLibrary(), sent));
    this.noteStorage(this.env.writeLibrary(this.env.getLibrary()));
  }

  private restartDebounce(): void {
    if (this.debounceTimer !== null) clearTimeout(this.debounceTimer);
    this.debounceTimer = setTimeout(() => {
      this.debounceTimer = null;
      this.saveSoon();
    }, DEBOUNCE_MS);
    this.maxWaitTimer ??= setTimeout(() => {
      this.maxWaitTimer = null;
      this.saveSoon();
    }, MAX_WAIT_MS);
  }

  private restartPeriodic(): void {
    if (this.periodicTimer !== null) clearInterval(this.periodicTimer);
    this.periodicTimer = setInterval(() => {
      if (!this.suspended) void this.enqueue("periodic");
    }, PERIODIC_MS);
  }

  /** Nothing is waiting to be sent: neither timer runs. */
  private clearDebounce(): void {
    if (this.debounceTimer !== null) clearTimeout(this.debounceTimer);
    if (this.maxWaitTimer !== null) clearTimeout(this.maxWaitTimer);
    this.debounceTimer = null;
    this.maxWaitTimer = null;
  }

  private clearIdle(): void {
    if (this.idleTimer !== null) clearTimeout(this.idleTimer);
    this.idleTimer = null;
  }
}
