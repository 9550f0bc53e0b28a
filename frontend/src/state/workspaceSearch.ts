// Workspace search, 150 ms after the last change of the text or of the
// project: the back end's full-text index for a folder project in the
// desktop host, the local search otherwise. A blank text empties the results
// at once; a failed search keeps the results shown.
import { isDesktopHost, searchProject } from "../host/bridge";
import { activeProjectOf } from "../model/library";
import { localSearch, withReadableEntityPreviews } from "../model/localSearch";
import { isFolderProject } from "../model/paths";
import { watch } from "./watch";
import type { WorkspaceStore } from "./workspaceStore";

export const SEARCH_DELAY_MS = 150;

/** Starts following the search text; gives back the function that stops it. */
export function followSearch(store: WorkspaceStore): () => void {
  let cancel = () => {};
  const stopWatching = watch(
    store,
    (state) => {
      const project = activeProjectOf(state.library);
      return [state.query, project.id, project.dirPath] as const;
    },
    ([query, , dirPath]) => {
      cancel();
      cancel = () => {};
      if (!query.trim()) {
        store.setSearchResults([]);
        return;
      }
      let live = true;
      const timer = setTimeout(async () => {
        if (isDesktopHost() && isFolderProject(dirPath)) {
          const hits = await searchProject(dirPath, query);
          if (live && hits) {
            store.setSearchResults(withReadableEntityPreviews(activeProjectOf(store.getState().library), hits, query));
          }
        } else {
          // The local search reads the project as it is when the timer fires.
          store.setSearchResults(localSearch(activeProjectOf(store.getState().library), query));
        }
      }, SEARCH_DELAY_MS);
      cancel = () => {
        live = false;
        clearTimeout(timer);
      };
    },
  );
  return () => {
    stopWatching();
    cancel();
  };
}
