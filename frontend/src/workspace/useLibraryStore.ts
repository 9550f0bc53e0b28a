// The library held by the workspace root, with a mirror that is current at
// once (operations read it right after changing it, before React renders),
// and the save controller that writes it.
import { useCallback, useEffect, useRef, useState } from "react";
import type { ProjectLibrary } from "../model/records";
import { isDesktopHost, saveProject } from "../host/bridge";
import { loadLibrary, saveLibrary } from "../host/libraryStorage";
import { isFolderProject } from "../model/paths";
import { SaveController } from "../state/saveController";
import type { SaveSnapshot } from "../state/saveController";

declare global {
  interface Window {
    /**
     * Called by the desktop shell before it quits (tray "quit"): writes
     * pending edits and resolves when every save has finished. The shell
     * bounds the wait itself.
     */
    __quilloraFlushBeforeQuit?: () => Promise<void>;
  }
}

export interface LibraryStore {
  library: ProjectLibrary;
  getLibrary(): ProjectLibrary;
  setLibrary(next: ProjectLibrary): void;
  saver: SaveController;
  save: SaveSnapshot;
}

export function useLibraryStore(): LibraryStore {
  const [library, setLibraryState] = useState<ProjectLibrary>(loadLibrary);
  const current = useRef(library);
  const [save, setSave] = useState<SaveSnapshot | null>(null);
  const saverRef = useRef<SaveController | null>(null);

  const setLibrary = useCallback((next: ProjectLibrary) => {
    if (next === current.current) return;
    current.current = next;
    setLibraryState(next);
    saverRef.current?.libraryChanged();
  }, []);
  const getLibrary = useCallback(() => current.current, []);

  const [saver] = useState(
    () =>
      new SaveController({
        getLibrary,
        setLibrary,
        writeLibrary: saveLibrary,
        isDesktopHost,
        isFolderProject,
        saveProject,
        onChange: setSave,
      }),
  );
  saverRef.current = saver;

  useEffect(() => {
    saver.start();
    window.__quilloraFlushBeforeQuit = async () => {
      await saver.flush();
    };
    return () => {
      saver.dispose();
      delete window.__quilloraFlushBeforeQuit;
    };
  }, [saver]);

  return { library, getLibrary, setLibrary, saver, save: save ?? saver.state };
}
