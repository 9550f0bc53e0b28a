// Every 10 minutes while a folder project is open in the desktop host, the
// back end makes a rolling backup of its folder.
import { useEffect } from "react";
import { backupProject, isDesktopHost } from "../host/bridge";
import { isFolderProject } from "../model/paths";

export const BACKUP_INTERVAL_MS = 600000;

export function usePeriodicBackup(dirPath: string | undefined) {
  useEffect(() => {
    if (!isDesktopHost() || !isFolderProject(dirPath)) return;
    const timer = setInterval(() => {
      console.log("Triggering 10m scheduled automatic backup...");
      void backupProject(dirPath);
    }, BACKUP_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [dirPath]);
}
