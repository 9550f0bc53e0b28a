// Where the outline table mounts in the editor pane: shown while the view is
// "outline", with what it shows taken from the store. It reads the binder and
// the story entities only, so typing in a chapter never re-renders it.
import { useMemo } from "react";
import { boardItems } from "../../model/derived";
import { bulkUpdateStatus, bulkUpdateWordCount, updateItem } from "../../model/projectEdits";
import type { BinderItem, BinderStatus } from "../../model/records";
import { deleteItemsAndMoveSelection } from "../../state/binderEdits";
import { selectActiveProject, useWorkspace, useWorkspaceStore } from "../../state/useWorkspace";
import { OutlinerTable } from "./OutlinerTable";

export function OutlineSlot() {
  const shown = useWorkspace((s) => s.view === "outline");
  return shown ? <OutlineContent /> : null;
}

function OutlineContent() {
  const store = useWorkspaceStore();
  const binder = useWorkspace((s) => selectActiveProject(s).binder);
  const storyEntities = useWorkspace((s) => selectActiveProject(s).storyEntities);
  const selectedItemId = useWorkspace((s) => selectActiveProject(s).selectedItemId);
  const items = useMemo(() => boardItems({ binder }), [binder]);
  const actions = useMemo(
    () => ({
      onUpdateItem: (id: string, fields: Partial<BinderItem>) => store.edit((p) => updateItem(p, id, fields)),
      onSelectItem: store.selectBinderItem,
      onBulkUpdateStatus: (ids: string[], status: BinderStatus) => store.edit((p) => bulkUpdateStatus(p, ids, status)),
      onBulkUpdateWordCount: (ids: string[], target: number) => store.edit((p) => bulkUpdateWordCount(p, ids, target)),
      onBulkDeleteItems: (ids: string[]) => deleteItemsAndMoveSelection(store, ids),
    }),
    [store],
  );

  return (
    <div className="view-slot" data-view="outline">
      <OutlinerTable
        boardItems={items}
        storyEntities={storyEntities}
        selectedItemId={selectedItemId}
        binder={binder}
        {...actions}
      />
    </div>
  );
}
