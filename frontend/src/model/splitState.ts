// Split-screen state: two panes, each showing a chapter, a story entity or
// an outline, and the rules that place a selected binder item in a pane.
import type { ProjectState } from "./records";

export type PaneSide = "left" | "right";
export type PaneType = "document" | "entity" | "outline";

export interface Pane {
  type: PaneType;
  itemId: string | null;
  entityId: string | null;
  locked: boolean;
}

export interface SplitState {
  enabled: boolean;
  activePane: PaneSide;
  left: Pane;
  right: Pane;
  /** The left pane's share of the width, in percent. */
  ratio: number;
}

export function initialSplitState(enabled: boolean, ratio: number): SplitState {
  return {
    enabled,
    activePane: "left",
    left: { type: "document", itemId: null, entityId: null, locked: false },
    right: { type: "entity", itemId: null, entityId: null, locked: false },
    ratio,
  };
}

const other = (side: PaneSide): PaneSide => (side === "left" ? "right" : "left");

function withPane(state: SplitState, side: PaneSide, patch: Partial<Pane>): SplitState {
  return { ...state, [side]: { ...state[side], ...patch } };
}

/** Where a binder item selected in the binder (or a board, or a search result) is shown. */
export function placeSelectedItem(state: SplitState, itemId: string): SplitState {
  if (!state.enabled) return withPane(state, "left", { itemId });
  const active = state.activePane;
  const passive = other(active);
  let target: PaneSide = active;
  if (state[active].locked && !state[passive].locked) target = passive;
  const placed = withPane(state, target, { itemId, type: "document" });
  return target === active ? placed : { ...placed, activePane: target };
}

/** The active pane (or the left one without split screen) follows the project's selection. */
export function followSelection(state: SplitState, project: ProjectState): SplitState {
  const selected = project.selectedItemId;
  if (!selected || !project.binder.some((i) => i.id === selected)) return state;
  const side: PaneSide = state.enabled ? state.activePane : "left";
  if (state.enabled && state[side].locked) return state;
  if (state[side].itemId === selected) return state;
  return withPane(state, side, { itemId: selected });
}

/** Pane items and entities that the project no longer holds are replaced. */
export function keepPanesValid(
  state: SplitState,
  project: ProjectState,
  firstWritableItem: (p: ProjectState) => string | null,
  firstEntityId: (p: ProjectState) => string | null,
): SplitState {
  const itemIds = new Set(project.binder.map((i) => i.id));
  const entityIds = new Set(project.storyEntities.map((e) => e.id));
  let next = state;
  for (const side of ["left", "right"] as const) {
    const pane = next[side];
    if (pane.itemId !== null && !itemIds.has(pane.itemId)) next = withPane(next, side, { itemId: firstWritableItem(project) });
    if (pane.entityId !== null && !entityIds.has(pane.entityId)) next = withPane(next, side, { entityId: firstEntityId(project) });
  }
  return next;
}

export function swapPanes(state: SplitState): SplitState {
  return { ...state, left: state.right, right: state.left, activePane: other(state.activePane) };
}

export function expandedRatio(ratio: number, side: PaneSide): number {
  if (side === "left") return ratio >= 85 ? 50 : 85;
  return ratio <= 15 ? 50 : 15;
}

export function setPaneType(state: SplitState, side: PaneSide, type: PaneType): SplitState {
  return withPane(state, side, { type });
}

export function setPaneItem(state: SplitState, side: PaneSide, itemId: string): SplitState {
  return withPane(state, side, { itemId });
}

export function setPaneEntity(state: SplitState, side: PaneSide, entityId: string): SplitState {
  return withPane(state, side, { entityId });
}

export function toggleLock(state: SplitState, side: PaneSide): SplitState {
  return withPane(state, side, { locked: !state[side].locked });
}
