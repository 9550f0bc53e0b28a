// Selectors of the inspector's tabs.
import { activeProjectOf } from "../../model/library";
import type { WorkspaceState } from "../../state/workspaceStore";

export const selectItem = (s: WorkspaceState) => {
  const project = activeProjectOf(s.library);
  return project.binder.find((i) => i.id === project.selectedItemId) ?? null;
};

export const selectEntities = (s: WorkspaceState) => activeProjectOf(s.library).storyEntities;
