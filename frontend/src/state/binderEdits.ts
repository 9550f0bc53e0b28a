// The outline edits that are more than one pure edit: renaming after a
// question, the two-step removal with its countdown, and a new story entity
// that the story bible then shows. Every other outline edit is one
// `store.edit` of a function in model/projectEdits.
import { ask } from "../host/notify";
import type { EntityType } from "../model/records";
import { activeProjectOf } from "../model/library";
import { binderTypeLabel } from "../model/labels";
import { advanceItemRemoval, openItemRemoval } from "../model/itemRemoval";
import { addEntity, deleteItems, newStoryEntity, renameItem } from "../model/projectEdits";
import { setPaneItem } from "../model/splitState";
import type { WorkspaceStore } from "./workspaceStore";

const activeProject = (store: WorkspaceStore) => activeProjectOf(store.getState().library);

/** Asks for the item's new title; a blank or cancelled answer changes nothing. */
export function askToRenameItem(store: WorkspaceStore, itemId: string): void {
  const item = activeProject(store).binder.find((entry) => entry.id === itemId);
  if (!item) return;
  const answer = ask(`重命名${binderTypeLabel(item.type)}`, item.title);
  if (answer && answer.trim()) store.edit((p) => renameItem(p, itemId, answer));
}

/** Opens the removal dialog at its first step. */
export function startItemRemoval(store: WorkspaceStore, itemId: string): void {
  const removal = openItemRemoval(activeProject(store), itemId);
  if (removal) store.updateDialogs({ itemRemoval: removal });
}

export function nextItemRemovalStep(store: WorkspaceStore): void {
  const removal = store.getState().dialogs.itemRemoval;
  if (!removal) return;
  const next = advanceItemRemoval(removal);
  store.updateDialogs({ itemRemoval: next.removal, countdown: next.countdown });
}

export function cancelItemRemoval(store: WorkspaceStore): void {
  store.updateDialogs({ itemRemoval: null, countdown: 0 });
}

/** Deletes the items with everything below them; a selection that moved is shown in both split panes. */
export function deleteItemsAndMoveSelection(store: WorkspaceStore, ids: string[]): void {
  const before = activeProject(store);
  const next = deleteItems(before, ids);
  store.edit((p) => deleteItems(p, ids));
  const moved = next.selectedItemId;
  if (moved && moved !== before.selectedItemId) {
    store.updateSplit((s) => setPaneItem(setPaneItem(s, "left", moved), "right", moved));
  }
}

export function confirmItemRemoval(store: WorkspaceStore): void {
  const removal = store.getState().dialogs.itemRemoval;
  if (!removal) return;
  deleteItemsAndMoveSelection(store, [removal.itemId]);
  cancelItemRemoval(store);
}

/** A new story entity of `type`, selected and shown in the story bible. */
export function addEntityAndShow(store: WorkspaceStore, type: EntityType = "character"): void {
  const entity = newStoryEntity(activeProject(store).id, type);
  store.edit((p) => addEntity(p, entity));
  store.selectEntity(entity.id);
  store.setView("bible");
}
