// How components reach the workspace store: the root provides it, and each
// component selects what it renders. A selector must give the same value for
// the same state (a field, or a value the state already holds), so that a
// component re-renders only when its selection changes.
import { createContext, useContext, useSyncExternalStore } from "react";
import { activeProjectOf } from "../model/library";
import type { ProjectState } from "../model/records";
import type { WorkspaceState, WorkspaceStore } from "./workspaceStore";

const StoreContext = createContext<WorkspaceStore | null>(null);

export const WorkspaceStoreProvider = StoreContext.Provider;

export function useWorkspaceStore(): WorkspaceStore {
  const store = useContext(StoreContext);
  if (!store) throw new Error("useWorkspaceStore outside WorkspaceStoreProvider");
  return store;
}

export function useWorkspace<T>(select: (state: WorkspaceState) => T): T {
  const store = useWorkspaceStore();
  return useSyncExternalStore(store.subscribe, () => select(store.getState()));
}

export const selectActiveProject = (state: WorkspaceState): ProjectState => activeProjectOf(state.library);
