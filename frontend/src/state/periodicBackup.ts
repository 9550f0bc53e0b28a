// Every 10 minutes while a folder project is open in the desktop host, the
// back end makes a rolling backup of its folder. The interval starts again
// whenever the active project's folder changes.
import { backupProject, isDesktopHost } from "../host/bridge";
import { activeProjectOf } from "../model/library";
import { isFolderProject } from "../model/paths";
import { watch } from "./watch";
import type { WorkspaceStore } from "./workspaceStore";

export const BACKUP_INTERVAL_MS = 600000;

/** Starts the periodic backup; gives back the function that stops it. */
export function followPeriodicBackup(store: WorkspaceStore): () => void {
  let timer: ReturnType<typeof setInterval> | null = null;
  const stopTimer = () => {
    if (timer !== null) clearInterval(timer);
    timer = null;
  };
  const stopWatching = watch(
    store,
    (state) => [activeProjectOf(state.library).dirPath] as const,
    ([dirPath]) => {
      stopTimer();
      if (!isDesktopHost() || !isFolderProject(dirPath)) return;
      timer = setInterval(() => {
        console.log("Triggering 10m scheduled automatic backup...");
        void backupProject(dirPath);
      }, BACKUP_INTERVAL_MS);
    },
  );
  return () => {
    stopWatching();
    stopTimer();
  };
}
