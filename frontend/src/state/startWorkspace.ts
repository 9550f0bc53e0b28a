// What runs beside the page while the workspace is mounted, started in this
// order: the data-root check, the save timers and the quit hook, the AI
// settings written once, the question what an earlier page whose process
// died left unsaved, the reload of the active project whenever another
// one becomes active (the first display included), the periodic backup and
// the workspace search.
import { writeAiSettingsAtStart } from "../host/aiSettings";
import { noteUnsentEdits, storeProviderKey } from "../host/bridge";
import { notify } from "../host/notify";
import { activeProjectOf } from "../model/library";
import { checkDataRootAtStart } from "./dataRootFlows";
import { countKeys, inputSettled } from "./inputSettled";
import { followPeriodicBackup } from "./periodicBackup";
import { reloadOnActivation } from "./projectFlows";
import { lostEditsText } from "./unsentEdits";
import { watch } from "./watch";
import { followSearch } from "./workspaceSearch";
import type { WorkspaceStore } from "./workspaceStore";

declare global {
  interface Window {
    /**
     * Called by the desktop shell before it quits (tray "quit") with the
     * number of keys its view was given since the page loaded: takes the
     * keys still on their way, writes pending edits and the library, and
     * resolves when every save has finished. The shell bounds the wait itself.
     */
    __quilloraFlushBeforeQuit?: (keysGiven?: number) => Promise<void>;
  }
}

/** Starts everything above; gives back the function that stops it all. */
export function startWorkspace(store: WorkspaceStore): () => void {
  let mounted = true;
  void checkDataRootAtStart(store, () => mounted);
  store.saver.start();
  const keys = countKeys();
  window.__quilloraFlushBeforeQuit = async (keysGiven) => {
    await inputSettled(keysGiven, keys.taken);
    await store.saver.flush();
    // A switch or a folder opened leaves no edit to save, yet the next start
    // must list that folder and open the project chosen last.
    store.saver.writeLibraryNow();
  };
  void writeAiSettingsAtStart(store.getState().aiSettings, storeProviderKey);
  // A page whose web process died may have left edits unsent: name them.
  void noteUnsentEdits([]).then((lost) => {
    if (mounted && lost.length > 0) notify(lostEditsText(lost));
  });
  const stops = [
    watch(
      store,
      (state) => [activeProjectOf(state.library).id] as const,
      ([projectId]) => void reloadOnActivation(store, projectId),
    ),
    followPeriodicBackup(store),
    followSearch(store),
  ];
  return () => {
    mounted = false;
    for (const stop of stops) stop();
    store.saver.dispose();
    keys.stop();
    delete window.__quilloraFlushBeforeQuit;
  };
}
