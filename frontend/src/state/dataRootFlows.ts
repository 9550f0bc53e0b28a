// The data root: the folder under which the back end creates and copies
// project folders. The workspace store keeps the current path, whether its
// dialog is open, busy, and the dialog's error; these flows decide when the
// dialog opens and what confirming a folder does.
import { getDefaultProjectsRoot, isDesktopHost, prepareDataRoot, selectDirectory } from "../host/bridge";
import { STORAGE_KEYS, readFlag, readText, writeText } from "../host/storageKeys";
import { isBrowserPlaceholderPath } from "../model/paths";
import type { WorkspaceStore } from "./workspaceStore";

export const DATA_ROOT_TEXTS = {
  webDebugChoose: "网页调试模式无法选择真实数据目录，请使用桌面端。",
  blank: "请先选择一个数据目录。",
  prepareFailed: "数据目录准备失败，请换一个目录后重试。",
} as const;

export interface DataRootState {
  /** The current data root; empty while there is none. */
  dataRoot: string;
  dialogOpen: boolean;
  busy: boolean;
  error: string;
}

export const initialDataRootState: DataRootState = { dataRoot: "", dialogOpen: false, busy: false, error: "" };

function writeStored(key: string, value: string): void {
  if (!writeText(key, value)) console.error("Failed to store the data root:", key);
}

function isConfirmed(): boolean {
  return readFlag(STORAGE_KEYS.dataRootConfirmed);
}

/**
 * Once when the workspace mounts, in the desktop host only: a stored root
 * becomes current (the dialog opens while it is unconfirmed); without one the
 * suggested root is shown in the dialog, which opens either way.
 */
export async function checkDataRootAtStart(store: WorkspaceStore, isMounted: () => boolean): Promise<void> {
  if (!isDesktopHost()) return;
  const stored = readText(STORAGE_KEYS.dataRoot) ?? "";
  if (stored) {
    store.updateDataRoot(isConfirmed() ? { dataRoot: stored } : { dataRoot: stored, dialogOpen: true });
    return;
  }
  const suggested = await getDefaultProjectsRoot();
  if (!isMounted()) return;
  store.updateDataRoot(suggested ? { dataRoot: suggested, dialogOpen: true } : { dialogOpen: true });
}

/** Has the back end prepare `folder` (default: the current root) and records it; closes the dialog on success. */
export async function confirmDataRoot(store: WorkspaceStore, folder?: string): Promise<boolean> {
  if (!isDesktopHost()) return true;
  const root = (folder ?? store.getState().dataRoot.dataRoot).trim();
  if (!root) {
    store.updateDataRoot({ error: DATA_ROOT_TEXTS.blank });
    return false;
  }
  store.updateDataRoot({ busy: true, error: "" });
  try {
    const prepared = await prepareDataRoot(root);
    if (!prepared) {
      // The bridge has already shown the back end's reason in an alert.
      store.updateDataRoot({ error: DATA_ROOT_TEXTS.prepareFailed });
      return false;
    }
    writeStored(STORAGE_KEYS.dataRoot, prepared);
    writeStored(STORAGE_KEYS.dataRootConfirmed, "true");
    store.updateDataRoot({ dataRoot: prepared, dialogOpen: false });
    return true;
  } finally {
    store.updateDataRoot({ busy: false });
  }
}

/** Lets the writer pick a folder and confirms it at once. */
export async function chooseDataRoot(store: WorkspaceStore): Promise<void> {
  const chosen = await selectDirectory(store.getState().dataRoot.dataRoot || null);
  if (!chosen) return;
  if (isBrowserPlaceholderPath(chosen)) {
    store.updateDataRoot({ error: DATA_ROOT_TEXTS.webDebugChoose });
    return;
  }
  store.updateDataRoot({ dataRoot: chosen });
  await confirmDataRoot(store, chosen);
}

/**
 * The confirmed data root, or the empty text after opening the dialog so that
 * the caller stops until the writer has confirmed one. Empty in web debug mode.
 */
export async function resolveDataRoot(store: WorkspaceStore): Promise<string> {
  if (!isDesktopHost()) return "";
  const current = store.getState().dataRoot.dataRoot;
  if (current && isConfirmed()) return current;
  const found = current || (await getDefaultProjectsRoot()) || "";
  store.updateDataRoot(found ? { dataRoot: found, dialogOpen: true } : { dialogOpen: true });
  return "";
}
