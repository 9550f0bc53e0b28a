// Runs `onChange` with the values `select` picks from the store: once at
// once, then whenever one of them changes. Gives back the function that
// stops watching.
import type { WorkspaceState, WorkspaceStore } from "./workspaceStore";

export function watch<T extends readonly unknown[]>(
  store: WorkspaceStore,
  select: (state: WorkspaceState) => T,
  onChange: (values: T) => void,
): () => void {
  let last = select(store.getState());
  onChange(last);
  return store.subscribe(() => {
    const next = select(store.getState());
    if (next.length === last.length && next.every((value, i) => Object.is(value, last[i]))) return;
    last = next;
    onChange(next);
  });
}
