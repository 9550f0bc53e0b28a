// The book's chapters and units in reading order (the sidebar's order), and
// where an item lands in the outline when it is moved to a new place in that
// order. A move renumbers only the children of the parent it lands in, so a
// save renames only the files whose place changed.
import { buildBinderTree } from "./binderTree";
import type { BinderItem } from "./records";
import { collectDescendants } from "./workspaceModel";

const isBoardType = (item: BinderItem) => item.type === "chapter" || item.type === "scene";
const parentKey = (item: BinderItem): string | null => item.parentId || null;
const orderOf = (item: BinderItem) => (Number.isFinite(item.sortOrder) ? item.sortOrder : 0);

/** Chapters and units depth first through volumes and units, as the sidebar lists them. */
export function readingOrder(binder: BinderItem[]): BinderItem[] {
  return buildBinderTree(binder).filter(isBoardType);
}

/** Where a moved item goes: under `parentId`, before or after a sibling, or first. */
export type Landing =
  | { parentId: string | null; before: string }
  | { parentId: string | null; after: string }
  | { parentId: string | null; at: "start" };

/**
 * Where the item `movedId` lands when it stands at its place in `order`
 * (reading order with that one item moved). A chapter right after a unit's
 * card becomes that unit's first chapter; else it joins the parent of the
 * chapter it now stands before, else of the one it stands after; before the
 * first unit of the book it becomes that unit's first chapter. A unit goes
 * before the unit card it stands before, else after the nearest unit card
 * above it (its own chapters, left behind in the order, are skipped). None
 * when the item is not in the order, has no neighbour to go by, or would
 * land inside itself.
 */
export function landingOf(binder: readonly BinderItem[], order: readonly BinderItem[], movedId: string): Landing | null {
  const byId = new Map(binder.map((item) => [item.id, item]));
  const ids = order.map((item) => item.id).filter((id) => byId.has(id));
  const index = ids.indexOf(movedId);
  const moved = byId.get(movedId);
  if (index < 0 || !moved) return null;
  const own = collectDescendants(binder, movedId);
  const at = (k: number) => (k >= 0 && k < ids.length && !own.has(ids[k]) ? byId.get(ids[k]) : undefined);
  const prev = at(index - 1);
  const next = at(index + 1);

  let landing: Landing | null = null;
  if (moved.type !== "scene") {
    if (prev?.type === "scene") landing = { parentId: prev.id, at: "start" };
    else if (next && next.type !== "scene") landing = { parentId: parentKey(next), before: next.id };
    else if (prev) landing = { parentId: parentKey(prev), after: prev.id };
    else if (next) landing = { parentId: next.id, at: "start" };
  } else if (next && next.type === "scene") {
    landing = { parentId: parentKey(next), before: next.id };
  } else {
    for (let k = index - 1; k >= 0 && !landing; k--) {
      const unit = at(k);
      if (unit?.type === "scene") landing = { parentId: parentKey(unit), after: unit.id };
    }
    for (let k = index + 1; k < ids.length && !landing; k++) {
      const unit = at(k);
      if (unit?.type === "scene") landing = { parentId: parentKey(unit), before: unit.id };
    }
  }
  if (landing && landing.parentId !== null && own.has(landing.parentId)) return null;
  return landing;
}

/**
 * The numbers for `count` siblings in their new order: the numbers they held
 * before, lowest first, with the next free ones for a newcomer; 1..count
 * when those are not distinct whole numbers. A move within a parent of
 * numbered siblings thus changes only the numbers between its old and new
 * place.
 */
function siblingNumbers(held: readonly BinderItem[], count: number): number[] {
  const numbers = held.map(orderOf).sort((a, b) => a - b);
  while (numbers.length < count) numbers.push((numbers.length ? numbers[numbers.length - 1] : 0) + 1);
  const distinct = numbers.every((n, k) => Number.isInteger(n) && (k === 0 || n > numbers[k - 1]));
  return distinct ? numbers : numbers.map((_, k) => k + 1);
}

/**
 * The new parent and sort order of each item the move changes, by id: the
 * moved item under its landing parent, and its new siblings of the same type
 * renumbered in their new order. The parent it left keeps its numbers.
 */
export function placeItem(
  binder: readonly BinderItem[],
  movedId: string,
  landing: Landing,
): Map<string, Pick<BinderItem, "parentId" | "sortOrder">> {
  const changes = new Map<string, Pick<BinderItem, "parentId" | "sortOrder">>();
  const moved = binder.find((item) => item.id === movedId);
  if (!moved) return changes;
  const group = binder
    .filter((item) => parentKey(item) === landing.parentId && item.type === moved.type)
    .sort((a, b) => orderOf(a) - orderOf(b));
  const siblings = group.filter((item) => item.id !== movedId);
  let place = siblings.length;
  if ("before" in landing || "after" in landing) {
    const anchor = siblings.findIndex((item) => item.id === ("before" in landing ? landing.before : landing.after));
    if (anchor >= 0) place = "before" in landing ? anchor : anchor + 1;
  } else {
    place = 0;
  }
  const placed = [...siblings.slice(0, place), moved, ...siblings.slice(place)];
  const numbers = siblingNumbers(group, placed.length);
  placed.forEach((item, k) => {
    const parentId = item === moved && parentKey(item) !== landing.parentId ? landing.parentId : item.parentId;
    if (item.sortOrder !== numbers[k] || parentId !== item.parentId) changes.set(item.id, { parentId, sortOrder: numbers[k] });
  });
  return changes;
}
