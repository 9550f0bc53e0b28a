// The page's only road to the back end: one function per command.
//
// Desktop host: the desktop shell injects `window.__QUILLORA__.invoke(name,
// args)` before the page's scripts run (see shellBinding.ts); it returns a
// promise of the command's JSON value that rejects with the back end's error
// text. The page is a desktop host exactly while that function is present,
// tested on every call.
//
// Every function absorbs its failures: it writes one console line (and for
// the writer's own actions a message with the back end's reason, through the
// notify port) and returns null or false, so callers never see an exception.
// Without the shell (web debug mode, a plain browser) each returns its
// fallback at once.
import type { BackupEntry, ProjectState, SearchHit } from "../model/records";
import type { ProjectChanges } from "../model/projectChanges";
import { browserPlaceholderPath, isFolderProject } from "../model/paths";
import { ask, notify } from "./notify";

export function isDesktopHost(): boolean {
  return typeof window !== "undefined" && typeof window.__QUILLORA__?.invoke === "function";
}

let binding: Promise<typeof import("./shellBinding")> | null = null;

async function send(name: string, args: Record<string, string>): Promise<unknown> {
  binding ??= import("./shellBinding");
  const { invoke } = await binding;
  return invoke(name, args);
}

function errorText(err: unknown): string {
  if (typeof err === "string") return err;
  if (err instanceof Error) return err.message;
  return String(err);
}

interface Failure<T> {
  value: T;
  /** The failure value made from the error, when the caller needs the reason; else `value`. */
  withError?: (error: string) => T;
  /** Fixed English text naming the operation; the error follows it. */
  console: string;
  /** Prefix of the alert shown to the writer; no alert when absent. */
  alert?: (error: string) => string;
}

/** Sends one command and converts its reply; any failure (including a reply that does not convert) ends in `failure`. */
async function command<T>(
  name: string,
  args: Record<string, string>,
  convert: (reply: unknown) => T,
  failure: Failure<T>,
): Promise<T> {
  try {
    return convert(await send(name, args));
  } catch (err) {
    const text = errorText(err);
    console.error(failure.console, text);
    if (failure.alert) notify(failure.alert(text));
    return failure.withError ? failure.withError(text) : failure.value;
  }
}

function asText(reply: unknown): string {
  if (typeof reply !== "string") throw new Error("unexpected reply from the back end");
  return reply;
}

function asList<T>(reply: unknown): T[] {
  if (!Array.isArray(reply)) throw new Error("unexpected reply from the back end");
  return reply as T[];
}

function parseObject<T>(jsonText: unknown): T {
  const value: unknown = JSON.parse(asText(jsonText));
  if (value === null || typeof value !== "object" || Array.isArray(value)) {
    throw new Error("unexpected reply from the back end");
  }
  return value as T;
}

const done = () => true;

export async function selectDirectory(startDir?: string | null): Promise<string | null> {
  if (!isDesktopHost()) {
    const answer = ask("请输入你想创建/加载的项目虚拟路径名（仅作为网页调试占位）：", "我的小说本地目录");
    return answer ? browserPlaceholderPath(answer) : null;
  }
  const chosenFolder = (reply: unknown) => (reply === null ? null : asText(reply));
  const failure = {
    value: null,
    console: "Failed to select directory:",
    alert: (e: string) => "选择文件夹失败：" + e,
  };
  return startDir
    ? command("select_directory_at", { defaultDir: startDir }, chosenFolder, failure)
    : command("select_directory", {}, chosenFolder, failure);
}

export async function getDefaultProjectsRoot(): Promise<string | null> {
  if (!isDesktopHost()) return null;
  return command<string | null>("get_default_projects_root", {}, asText, {
    value: null,
    console: "Failed to resolve default projects root:",
  });
}

export async function prepareDataRoot(root: string): Promise<string | null> {
  if (!isDesktopHost()) return root;
  return command<string | null>("prepare_data_root", { rootDir: root }, asText, {
    value: null,
    console: "Failed to prepare data root:",
    alert: (e) => "数据目录不可用：" + e,
  });
}

export async function reserveProjectDirectory(root: string, title: string): Promise<string | null> {
  if (!isDesktopHost()) return null;
  return command<string | null>("reserve_project_directory", { rootDir: root, title }, asText, {
    value: null,
    console: "Failed to reserve project directory:",
    alert: (e) => "创建项目目录失败：" + e,
  });
}

/** Removes a folder `reserveProjectDirectory` made in this run, when what was to fill it failed. */
export async function discardReservedProjectDirectory(dirPath: string): Promise<boolean> {
  if (!isDesktopHost()) return false;
  return command("discard_reserved_project_directory", { dirPath }, done, {
    value: false,
    console: "Failed to discard reserved project directory:",
  });
}

export async function createProjectUnderRoot(root: string, title: string): Promise<ProjectState | null> {
  if (!isDesktopHost()) return null;
  const convert = (reply: unknown): ProjectState => {
    const created = parseObject<{ dirPath?: unknown; stateJson?: unknown }>(reply);
    const state = parseObject<ProjectState>(created.stateJson);
    return { ...state, dirPath: asText(created.dirPath) };
  };
  return command<ProjectState | null>("create_project_under_root", { rootDir: root, title }, convert, {
    value: null,
    console: "Failed to create project in data root:",
    alert: (e) => "在数据目录中创建项目失败：" + e,
  });
}

export async function copyProjectToRoot(source: string, root: string, title: string): Promise<string | null> {
  if (!isDesktopHost()) return null;
  return command<string | null>("copy_project_to_root", { sourceDir: source, rootDir: root, title }, asText, {
    value: null,
    console: "Failed to copy project to data root:",
    alert: (e) => "迁移项目失败：" + e,
  });
}

/**
 * `failed` hears the back end's reason when the load fails. `quiet` leaves
 * out the alert, for a caller that shows the reason itself (the editor
 * area of a book being read at its activation).
 */
export async function loadProject(
  dirPath: string,
  options: { failed?: (error: string) => void; quiet?: boolean } = {},
): Promise<ProjectState | null> {
  if (!isDesktopHost()) return null;
  const convert = (reply: unknown): ProjectState => {
    const state = parseObject<ProjectState>(reply);
    delete state.dirPath;
    return state;
  };
  return command<ProjectState | null>("load_project", { dirPath }, convert, {
    value: null,
    withError: (error) => {
      options.failed?.(error);
      return null;
    },
    console: "Failed to load project:",
    alert: options.quiet ? undefined : loadFailureAlert,
  });
}

// The hint about project.sqlite belongs to a folder without a usable
// database; any other refusal (data nested too deep, a link, a file that
// cannot be read) is told by its own reason alone.
function loadFailureAlert(reason: string): string {
  const first = reason.includes("project.sqlite")
    ? "加载项目文件夹失败，请确认该目录中包含 project.sqlite 文件。"
    : "加载项目文件夹失败。";
  return first + "\n" + reason;
}

/** `failed` hears the back end's reason when the save fails (the save label shows its cause). */
export async function saveProject(
  dirPath: string,
  state: ProjectState,
  failed?: (error: string) => void,
): Promise<boolean> {
  if (!isDesktopHost() || !isFolderProject(dirPath)) return false;
  const stateJson = JSON.stringify(state, null, 2);
  return command("save_project", { dirPath, stateJson }, done, {
    value: false,
    withError: (error) => {
      failed?.(error);
      return false;
    },
    console: "Failed to save project:",
  });
}

/**
 * What became of a change set: written; not applied because the folder's
 * state known to the back end is not its base (nothing was written: send the
 * whole state); or failed (console line, nothing more).
 */
export type ChangesOutcome = "saved" | "no-base" | "failed";

/** Sends only what changed since `changes.base` (see model/projectChanges); `failed` as for `saveProject`. */
export async function saveProjectChanges(
  dirPath: string,
  changes: ProjectChanges,
  failed?: (error: string) => void,
): Promise<ChangesOutcome> {
  if (!isDesktopHost() || !isFolderProject(dirPath)) return "failed";
  const changesJson = JSON.stringify(changes);
  const outcome = (reply: unknown): ChangesOutcome => {
    if (typeof reply !== "boolean") throw new Error("unexpected reply from the back end");
    return reply ? "saved" : "no-base";
  };
  return command<ChangesOutcome>("save_project_changes", { dirPath, changesJson }, outcome, {
    value: "failed",
    withError: (error) => {
      failed?.(error);
      return "failed";
    },
    console: "Failed to save project:",
  });
}

export async function exportTxt(dirPath: string, fileName: string, content: string): Promise<boolean> {
  if (!isDesktopHost()) return false;
  return command("export_txt", { dirPath, fileName, content }, done, {
    value: false,
    console: "Failed to export txt:",
    alert: (e) => "导出失败：" + e,
  });
}

export async function searchProject(dirPath: string, query: string): Promise<SearchHit[] | null> {
  if (!isDesktopHost() || !isFolderProject(dirPath)) return null;
  return command<SearchHit[] | null>("search_project", { dirPath, query }, asList<SearchHit>, {
    value: null,
    console: "Failed to run full-text search:",
  });
}

export async function backupProject(dirPath: string): Promise<boolean> {
  if (!isDesktopHost() || !isFolderProject(dirPath)) return false;
  return command("backup_project", { dirPath }, done, {
    value: false,
    console: "Failed to back up project:",
  });
}

export async function listProjectBackups(dirPath: string): Promise<BackupEntry[] | null> {
  if (!isDesktopHost() || !isFolderProject(dirPath)) return null;
  return command<BackupEntry[] | null>("list_project_backups", { dirPath }, asList<BackupEntry>, {
    value: null,
    console: "Failed to list project backups:",
  });
}

export async function restoreProjectBackup(dirPath: string, backupName: string): Promise<boolean> {
  if (!isDesktopHost() || !isFolderProject(dirPath)) return false;
  return command("restore_project_backup", { dirPath, backupName }, done, {
    value: false,
    console: "Failed to restore project backup:",
  });
}

/** Web addresses only: like the back end, anything but http and https is refused. */
function isWebAddress(url: string): boolean {
  return /^https?:\/\//i.test(url);
}

export async function openUrl(url: string): Promise<boolean> {
  if (!isDesktopHost()) {
    if (!isWebAddress(url)) {
      console.error("Failed to open url:", "Failed to open browser");
      return false;
    }
    window.open(url, "_blank", "noopener,noreferrer");
    return true;
  }
  return command("open_url", { url }, done, {
    value: false,
    console: "Failed to open url:",
  });
}

// The AI provider key lives in the system's credential store. It is never
// written to local storage or to the console; in web debug mode, where no
// credential store is reachable, it is kept in this page's memory only and is
// gone after a reload.
let webDebugProviderKey = "";

/** A read of the provider key: the stored key (empty when none), or the credential store's error. */
export type KeyReading = { ok: true; key: string } | { ok: false; error: string };

export async function readProviderKey(): Promise<KeyReading> {
  if (!isDesktopHost()) return { ok: true, key: webDebugProviderKey };
  // A failed read is not "no key": the caller shows the store's error and
  // must not write a key over the one it could not read.
  return command<KeyReading>("read_provider_key", {}, (reply) => ({ ok: true, key: asText(reply) }), {
    value: { ok: false, error: "" },
    withError: (error) => ({ ok: false, error }),
    console: "Failed to read the AI provider key from the credential store:",
  });
}

export async function storeProviderKey(key: string): Promise<boolean> {
  if (!isDesktopHost()) {
    webDebugProviderKey = key;
    return true;
  }
  return command("store_provider_key", { key }, done, {
    value: false,
    console: "Failed to store the AI provider key in the credential store:",
  });
}

/**
 * Tells the back end which chapters hold edits it has not yet received (an
 * empty list once everything reached the folder). The back end outlives the
 * page's web process: the answer names the chapters a page whose process
 * died had left unsent, once, and is otherwise empty.
 */
export async function noteUnsentEdits(chapters: string[]): Promise<string[]> {
  if (!isDesktopHost()) return [];
  return command<string[]>("note_unsent_edits", { chapters: JSON.stringify(chapters) }, (reply) => asList<string>(reply).filter((t) => typeof t === "string"), {
    value: [],
    console: "Failed to note the chapters not yet saved:",
  });
}
