// Where the story bible mounts in the editor pane: shown while the view is
// "bible". It selects from the store only what the bible shows, and turns
// the view's callbacks into store edits.
import { useCallback, useMemo } from "react";
import { filteredEntities, selectedEntityOf } from "../../model/derived";
import { activeProjectOf } from "../../model/library";
import { updateEntity, updateEntityField } from "../../model/projectEdits";
import type { EntityType, ProjectState, StoryEntity } from "../../model/records";
import type { WorkspaceView } from "../../model/view";
import { addEntityAndShow } from "../../state/binderEdits";
import { useWorkspace, useWorkspaceStore } from "../../state/useWorkspace";
import type { WorkspaceState } from "../../state/workspaceStore";
import { StoryBibleView } from "./StoryBibleView";

const project = (s: WorkspaceState) => activeProjectOf(s.library);

export function BibleSlot() {
  const shown = useWorkspace((s) => s.view === "bible");
  return shown ? (
    <div className="view-slot" data-view="bible">
      <BibleContent />
    </div>
  ) : null;
}

function BibleContent() {
  const store = useWorkspaceStore();
  const storyEntities = useWorkspace((s) => project(s).storyEntities);
  const documents = useWorkspace((s) => project(s).documents);
  const binder = useWorkspace((s) => project(s).binder);
  const query = useWorkspace((s) => s.query);
  const selectedEntityId = useWorkspace((s) => s.selectedEntityId);
  const aiSettings = useWorkspace((s) => s.aiSettings);

  const entities = useMemo(
    () => filteredEntities({ storyEntities }, query),
    [storyEntities, query],
  );
  const selected = selectedEntityOf({ storyEntities }, selectedEntityId);

  // Edits go to the entity selected when they happen; none without one.
  const editSelected = useCallback(
    (change: (p: ProjectState, id: string) => ProjectState) => {
      const state = store.getState();
      const target = selectedEntityOf(project(state), state.selectedEntityId);
      if (target) store.edit((p) => change(p, target.id));
    },
    [store],
  );
  const onUpdateEntity = useCallback(
    (patch: Partial<StoryEntity>) => editSelected((p, id) => updateEntity(p, id, patch)),
    [editSelected],
  );
  const onUpdateEntityField = useCallback(
    (key: string, text: string) => editSelected((p, id) => updateEntityField(p, id, key, text)),
    [editSelected],
  );
  const onAddEntity = useCallback((type: EntityType) => addEntityAndShow(store, type), [store]);
  const onSelectEntity = useCallback((id: string) => store.selectEntity(id), [store]);
  const onSelectItem = useCallback((id: string) => store.selectBinderItem(id), [store]);
  const onViewChange = useCallback((view: string) => store.setView(view as WorkspaceView), [store]);

  return (
    <StoryBibleView
      entities={entities}
      selectedEntity={selected}
      documents={documents}
      binder={binder}
      aiSettings={aiSettings}
      onAddEntity={onAddEntity}
      onSelectEntity={onSelectEntity}
      onUpdateEntity={onUpdateEntity}
      onUpdateEntityField={onUpdateEntityField}
      onSelectItem={onSelectItem}
      onViewChange={onViewChange}
    />
  );
}
