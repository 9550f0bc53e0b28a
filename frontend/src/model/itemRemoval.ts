// State of the two-step dialog that confirms removing a binder item.
import { collectDescendants } from "./workspaceModel";
import type { ProjectState } from "./records";

export interface ItemRemoval {
  itemId: string;
  title: string;
  itemType: string;
  typeWord: string;
  descendants: number;
  step: 1 | 2;
}

/** Seconds the final button stays disabled for a volume or a unit. */
export const REMOVAL_COUNTDOWN_SECONDS = 5;

export function removalTypeWord(type: string): string {
  if (type === "volume") return "分卷";
  if (type === "scene") return "单元";
  if (type === "chapter") return "章节";
  return "节点";
}

/** The dialog at its first step, or null for an item the project does not hold. */
export function openItemRemoval(project: ProjectState, id: string): ItemRemoval | null {
  const item = project.binder.find((entry) => entry.id === id);
  if (!item) return null;
  return {
    itemId: item.id,
    title: item.title,
    itemType: item.type,
    typeWord: removalTypeWord(item.type),
    descendants: collectDescendants(project.binder, item.id).size - 1,
    step: 1,
  };
}

const isContainer = (removal: ItemRemoval) => removal.itemType === "volume" || removal.itemType === "scene";

/** A volume, a unit and anything with children take a second confirmation. */
export const needsSecondStep = (removal: ItemRemoval) => removal.descendants > 0 || isContainer(removal);

/** The second step; a volume or a unit also starts the countdown. */
export function advanceItemRemoval(removal: ItemRemoval): { removal: ItemRemoval; countdown: number } {
  return { removal: { ...removal, step: 2 }, countdown: isContainer(removal) ? REMOVAL_COUNTDOWN_SECONDS : 0 };
}
