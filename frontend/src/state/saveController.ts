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
// keeps its changes pending: they go with the next one. An unchanged
// library is not written to local storage again, so an idle book costs no
// such work every 30 s.
//
// A folder book whose texts this page has not read from its folder (the
// library copy keeps them out, and its folder has not answered yet or could
// not be read) is never saved there, whole or as changes: its texts here are
// placeholders. Such a save fails with that reason. A book left as it was
// still asks its folder on every save: the back end answers true only while
// the folder it was read from is still there.
//
// A failed folder save stamps the project's library copy later than the
// state it sent and writes the library to local storage at once, so that
// after a restart the library copy, not the folder, counts as the newest.
// The status carries the back end's reason, and the save is tried again by
// itself (after 2 s, then up to every 10 s) until one succeeds, so the
// failure clears once the folder can be written again without another key.
import type { ProjectLibrary, ProjectState, SaveStatus } from "../model/records";
import { nowIso } from "../model/records";
import { activeProjectOf, markNewerThanSent } from "../model/library";
import { projectChanges, type ProjectChanges } from "../model/projectChanges";
import type { ChangesOutcome } from "../host/bridge";

export const DEBOUNCE_MS = 250;
export const MAX_WAIT_MS = 1000;
export const SAVED_TO_IDLE_MS = 2000;
export const PERIODIC_MS = 30000;
export const RETRY_FIRST_MS = 2000;
export const RETRY_MAX_MS = 10000;

/** Why a folder book not yet read in this page was not saved. */
export const NOT_READ_FAILURE = "尚未从项目文件夹读取本书正文，未写入。";

export interface SaveSnapshot {
  status: SaveStatus;
  /** Time of the last successful save (nowIso text). */
  lastSavedAt: string;
  /** True after local storage refused the library, until it accepts it again. */
  storageRefused: boolean;
  /** The back end's reason for the failure while the status is "error"; empty when none is known. */
  failure: string;
}

export interface SaveEnv {
  getLibrary(): ProjectLibrary;
  /** Replaces the library (after a failed folder save renewed a project's time). */
  setLibrary(library: ProjectLibrary): void;
  /** Writes the library to local storage; false when refused. */
  writeLibrary(library: ProjectLibrary): boolean;
  isDesktopHost(): boolean;
  isFolderProject(dirPath: string | undefined): boolean;
  /** True when this page has read the project's texts from the folder at `dirPath`. */
  textsRead(projectId: string, dirPath: string): boolean;
  /** `failed` hears the back end's reason when the save fails. */
  saveProject(dirPath: string, state: ProjectState, failed: (error: string) => void): Promise<boolean>;
  saveProjectChanges(dirPath: string, changes: ProjectChanges, failed: (error: string) => void): Promise<ChangesOutcome>;
  onChange(snapshot: SaveSnapshot): void;
}

type SaveKind = "debounced" | "immediate" | "periodic" | "retry";

export class SaveController {
  private snapshot: SaveSnapshot;
  private edits = 0;
  private debounceTimer: ReturnType<typeof setTimeout> | null = null;
  private maxWaitTimer: ReturnType<typeof setTimeout> | null = null;
  /** A scheduled save is queued and has not started: it will take the newest library. */
  private saveWaiting = false;
  private idleTimer: ReturnType<typeof setTimeout> | null = null;
  private periodicTimer: ReturnType<typeof setInterval> | null = null;
  private retryTimer: ReturnType<typeof setTimeout> | null = null;
  private retryDelay = RETRY_FIRST_MS;
  /** What the back end said of the running save's failure. */
  private failureHeard = "";
  /** The library as a failed save left it (written to local storage); a retry of it writes it no more. */
  private failedLibrary: ProjectLibrary | null = null;
  private queue: Promise<boolean> = Promise.resolve(true);
  private suspended = false;
  /** The last state known to be in a folder: the base of the next change set. */
  private folderState: { dirPath: string; state: ProjectState } | null = null;
  /** The library value local storage holds: an unchanged library is not written again. */
  private storedLibrary: ProjectLibrary | null = null;
  private env: SaveEnv;

  constructor(env: SaveEnv) {
    this.env = env;
    this.snapshot = { status: "idle", lastSavedAt: nowIso(), storageRefused: false, failure: "" };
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
    this.clearRetry();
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
    return this.writeLibrary(this.env.getLibrary());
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
    // This save is the next try of a failed one.
    this.clearRetry();
    this.failureHeard = "";
    const editsAtStart = this.edits;
    const library = this.env.getLibrary();
    const project = activeProjectOf(library);
    const folder = this.env.isDesktopHost() && this.env.isFolderProject(project.dirPath);
    const unread = folder && !this.env.textsRead(project.id, project.dirPath as string);
    // A library already stored as it is (an idle periodic save, a retry with
    // nothing changed since the failure) is not written again: a long book
    // takes a while to write.
    // A folder's retry with nothing changed since the failure: the library
    // stored at the failure already says the folder is behind.
    const again = kind === "retry" && folder && library === this.failedLibrary;
    const stored = again
      ? !this.snapshot.storageRefused
      : library === this.storedLibrary || this.writeLibrary(library);
    // A local project has no other copy: refused storage is a failed save.
    if (unread) this.failureHeard = NOT_READ_FAILURE;
    const ok = unread ? false : folder ? await this.saveToFolder(project.dirPath as string, project) : stored;
    // A restore started meanwhile owns the status and the project now.
    if (this.suspended) return ok;
    // Nothing was sent: the folder is not behind the page.
    if (folder && !ok && !again && !unread) this.keepLibraryCopyNewest(project);
    this.failedLibrary = ok ? null : this.env.getLibrary();
    const editedMeanwhile = this.edits !== editsAtStart;
    // A periodic save that succeeds after a failure ends the failure as any save would.
    if (kind === "periodic" && !(ok && this.snapshot.status === "error")) {
      if (ok) this.update({ lastSavedAt: nowIso() });
      else if (!editedMeanwhile) this.failed();
      return ok;
    }
    if (editedMeanwhile) {
      // Still "saving": the newer edit has its own save scheduled.
      if (this.debounceTimer === null) this.restartDebounce();
      return ok;
    }
    if (ok) {
      this.retryDelay = RETRY_FIRST_MS;
      this.update({ status: "saved", lastSavedAt: nowIso(), failure: "" });
      this.idleTimer = setTimeout(() => {
        this.idleTimer = null;
        if (this.snapshot.status === "saved") this.update({ status: "idle" });
      }, SAVED_TO_IDLE_MS);
    } else {
      this.failed();
    }
    return ok;
  }

  /**
   * What changed since the folder's known state, else the whole state. An
   * unchanged book sends an empty change set: the folder must still be there.
   */
  private async saveToFolder(dirPath: string, project: ProjectState): Promise<boolean> {
    const known = this.folderState;
    if (known && known.dirPath === dirPath && known.state.id === project.id) {
      // Which projects local storage keeps with their texts cannot change
      // by a save that carries nothing.
      if (known.state !== project) this.folderWriteSent();
      const outcome = await this.env.saveProjectChanges(dirPath, projectChanges(known.state, project), this.hearFailure);
      if (outcome === "saved") this.noteFolderState(dirPath, project);
      if (outcome !== "no-base") return outcome === "saved";
    }
    this.folderWriteSent();
    const ok = await this.env.saveProject(dirPath, project, this.hearFailure);
    if (ok) this.noteFolderState(dirPath, project);
    return ok;
  }

  private hearFailure = (error: string): void => {
    this.failureHeard = error;
  };

  /** Status "error" with its reason; the save is tried again later while the status stays so. */
  private failed(): void {
    this.update({ status: "error", failure: this.failureHeard });
    this.clearRetry();
    const delay = this.retryDelay;
    this.retryDelay = Math.min(delay * 2, RETRY_MAX_MS);
    this.retryTimer = setTimeout(() => {
      this.retryTimer = null;
      if (this.snapshot.status === "error" && !this.suspended) void this.enqueue("retry");
    }, delay);
  }

  private keepLibraryCopyNewest(sent: ProjectState): void {
    this.env.setLibrary(markNewerThanSent(this.env.getLibrary(), sent));
    this.writeLibrary(this.env.getLibrary());
  }

  // Which folder projects local storage keeps with their texts follows the
  // outcome of folder saves: after one, the library is written again.
  private folderWriteSent(): void {
    this.storedLibrary = null;
  }

  private writeLibrary(library: ProjectLibrary): boolean {
    const stored = this.env.writeLibrary(library);
    this.storedLibrary = stored ? library : null;
    this.noteStorage(stored);
    return stored;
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

  private clearRetry(): void {
    if (this.retryTimer !== null) clearTimeout(this.retryTimer);
    this.retryTimer = null;
  }

  private clearIdle(): void {
    if (this.idleTimer !== null) clearTimeout(this.idleTimer);
    this.idleTimer = null;
  }
}
