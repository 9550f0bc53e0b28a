// Wires the outline edits to the workspace root: each callback applies one
// pure edit through `edit` (which also marks the project as being saved),
// and the item-removal dialog lives here with its two steps.
import { useState } from "react";
import type { BinderMenuActions } from "./BinderContextMenu";
import { ItemRemovalDialog } from "./dialogs/ItemRemovalDialog";
import * as binder from "../model/projectEdits";
import { advanceItemRemoval, openItemRemoval, type ItemRemoval } from "../model/itemRemoval";
import type { ProjectChange } from "../model/library";
import { ask } from "../host/notify";
import { binderTypeLabel } from "../model/labels";
import type { EntityType, ProjectState } from "../model/records";

interface Deps {
  project: ProjectState;
  /** Applies a change to the active project and schedules the save. */
  edit: (change: ProjectChange) => void;
  countdown: number;
  setCountdown: (seconds: number) => void;
  /** Shows an item in both split-screen panes (after the dialog's deletion moved the selection). */
  showInPanes: (itemId: string) => void;
  /** Selects a new story entity and shows the story bible. */
  showEntity: (entityId: string) => void;
}

export function useBinderEdits({ project, edit, countdown, setCountdown, showInPanes, showEntity }: Deps) {
  const [removal, setRemoval] = useState<ItemRemoval | null>(null);

  const closeRemoval = () => {
    setRemoval(null);
    setCountdown(0);
  };
  const confirmRemoval = (itemId: string) => {
    const next = binder.deleteItems(project, [itemId]);
    edit((p) => binder.deleteItems(p, [itemId]));
    if (next.selectedItemId && next.selectedItemId !== project.selectedItemId) showInPanes(next.selectedItemId);
    closeRemoval();
  };

  const actions: Required<BinderMenuActions> & { onAddVolume: () => void } = {
    onAddVolume: () => edit(binder.addVolume),
    onAddScene: (ref) => edit((p) => binder.addScene(p, ref)),
    onAddChapter: (ref) => edit((p) => binder.addChapter(p, ref)),
    onAddNote: () => edit(binder.addNote),
    onRenameItem: (id) => {
      const item = project.binder.find((entry) => entry.id === id);
      if (!item) return;
      const answer = ask(`重命名${binderTypeLabel(item.type)}`, item.title);
      if (answer && answer.trim()) edit((p) => binder.renameItem(p, id, answer));
    },
    onDuplicateItem: (id) => edit((p) => binder.duplicateItem(p, id)),
    onMoveItem: (id, direction) => edit((p) => binder.moveItem(p, id, direction)),
    onSetItemStatus: (id, status) => edit((p) => binder.setItemStatus(p, id, status)),
    onToggleIncludeInCompile: (id) => edit((p) => binder.toggleIncludeInCompile(p, id)),
    onDeleteItem: (id) => {
      const opened = openItemRemoval(project, id);
      if (opened) setRemoval(opened);
    },
  };

  const onAddEntity = (type: EntityType = "character") => {
    const entity = binder.newStoryEntity(project.id, type);
    edit((p) => binder.addEntity(p, entity));
    showEntity(entity.id);
  };

  const removalDialog = removal && (
    <ItemRemovalDialog
      removal={removal}
      projectTitle={project.title}
      countdown={countdown}
      onCancel={closeRemoval}
      onAdvance={() => {
        const next = advanceItemRemoval(removal);
        setRemoval(next.removal);
        setCountdown(next.countdown);
      }}
      onConfirm={() => confirmRemoval(removal.itemId)}
    />
  );

  return {
    actions,
    onAddEntity,
    onAddSnapshot: () => edit(binder.addSnapshot),
    removalDialog,
  };
}
