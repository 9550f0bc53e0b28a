// The workspace's side of updates: the check once at start-up with its
// prompt rule, the install handler behind the dialog's button, and the
// download centre.
import { openUrl } from "../../host/bridge";
import { STORAGE_KEYS, readText, writeText } from "../../host/storageKeys";
import { promptKey, shouldPrompt, type UpdateInfo } from "../../model/updateInfo";
import type { WorkspaceStore } from "../../state/workspaceStore";
import { checkForUpdate, downloadPageFallback, installUpdate, type UpdateProgress } from "./updateClient";

export const UPDATER_NOT_CONFIGURED = "更新服务暂未配置自动更新包或更新签名，请打开下载中心手动下载新版本。";

export interface UpdateDeps {
  check: () => Promise<UpdateInfo>;
  install: (onProgress: (progress: UpdateProgress) => void) => Promise<void>;
}

const defaultDeps: UpdateDeps = { check: () => checkForUpdate(), install: (onProgress) => installUpdate(onProgress) };

/** Starts the check; the returned function marks the workspace as gone, so a late answer is dropped. */
export function startUpdateCheck(store: WorkspaceStore, deps: UpdateDeps = defaultDeps): () => void {
  let alive = true;
  void deps.check().then(
    (info) => {
      if (!alive || info.enabled !== true || info.updateAvailable !== true) return;
      store.updateUpdates({ info });
      if (!shouldPrompt(info, readText(STORAGE_KEYS.updateLastPrompted))) return;
      store.updateUpdates({ dialogOpen: true });
      writeText(STORAGE_KEYS.updateLastPrompted, promptKey(info));
    },
    (err: unknown) => console.warn("检查软件更新失败：", err instanceof Error ? err.message : err),
  );
  return () => {
    alive = false;
  };
}

export async function runInstall(store: WorkspaceStore, deps: UpdateDeps = defaultDeps): Promise<void> {
  const { info, installing } = store.getState().updates;
  if (!info || installing) return;
  if (info.updaterReady === false) {
    store.updateUpdates({ installError: info.updaterMessage || UPDATER_NOT_CONFIGURED });
    return;
  }
  store.updateUpdates({ installError: "", installing: true, installMessage: "准备下载更新..." });
  try {
    await deps.install((progress) => store.updateUpdates({ installMessage: progress.message }));
  } catch (err) {
    store.updateUpdates({ installError: err instanceof Error ? err.message : "自动更新失败，请稍后重试。" });
  } finally {
    store.updateUpdates({ installing: false });
  }
}

export function openDownloadCenter(store: WorkspaceStore): void {
  const info = store.getState().updates.info;
  void openUrl(info?.downloadPageUrl || downloadPageFallback());
}

export const closeUpdateDialog = (store: WorkspaceStore) => store.updateUpdates({ dialogOpen: false });
