// The outline as the sidebar shows it: display order, depth, descendants,
// ancestors, which rows a collapse hides, and where the context menu opens.
// Every walk stops on a missing parent or a parent cycle.
import { collectDescendants } from "./workspaceModel";
import type { BinderItem } from "./records";

const TYPE_RANK: Record<string, number> = { volume: 0, scene: 1, chapter: 2, note: 3 };
/** Types without a rank go after notes, in their list order. */
const rankOf = (type: string) => TYPE_RANK[type] ?? 4;

export const MAX_DEPTH = 10;

const parentOf = (item: BinderItem) => item.parentId || null;

// Depth and ancestors are asked for every row; one id index per binder list
// keeps that linear.
const indexes = new WeakMap<BinderItem[], Map<string, BinderItem>>();
function indexOf(binder: BinderItem[]): Map<string, BinderItem> {
  let index = indexes.get(binder);
  if (!index) {
    index = new Map();
    for (const entry of binder) if (!index.has(entry.id)) index.set(entry.id, entry);
    indexes.set(binder, index);
  }
  return index;
}

/** Items in display order: depth first, siblings by type then sort order; unreachable items last. */
export function buildBinderTree(items: BinderItem[]): BinderItem[] {
  const groups = new Map<string | null, BinderItem[]>();
  for (const item of items) {
    const key = parentOf(item);
    const group = groups.get(key);
    if (group) group.push(item);
    else groups.set(key, [item]);
  }
  for (const group of groups.values()) {
    group.sort((a, b) => rankOf(a.type) - rankOf(b.type) || (a.sortOrder ?? 0) - (b.sortOrder ?? 0));
  }

  const ordered: BinderItem[] = [];
  const reached = new Set<BinderItem>();
  // An explicit stack keeps deep outlines from exhausting the call stack.
  const stack = [...(groups.get(null) ?? [])].reverse();
  while (stack.length) {
    const item = stack.pop()!;
    if (reached.has(item)) continue;
    reached.add(item);
    ordered.push(item);
    const children = groups.get(item.id);
    if (children) for (let i = children.length - 1; i >= 0; i--) stack.push(children[i]);
  }
  for (const item of items) if (!reached.has(item)) ordered.push(item);
  return ordered;
}

/** Number of ancestors, at most 10; a missing parent or a cycle ends the count. */
export function binderDepth(item: BinderItem, binder: BinderItem[]): number {
  const byId = indexOf(binder);
  const visited = new Set<string>();
  let current = item.parentId;
  let depth = 0;
  while (current && depth < MAX_DEPTH && !visited.has(current)) {
    visited.add(current);
    const parent = byId.get(current);
    if (!parent) break;
    depth += 1;
    current = parent.parentId;
  }
  return depth;
}

export const countDescendants = (id: string, binder: BinderItem[]) => collectDescendants(binder, id).size - 1;

/** Ancestor ids, parent first; a missing parent's id is still listed. */
export function ancestorsOf(item: BinderItem, binder: BinderItem[]): string[] {
  const byId = indexOf(binder);
  const visited = new Set<string>();
  const result: string[] = [];
  let current = item.parentId;
  while (current && !visited.has(current)) {
    visited.add(current);
    result.push(current);
    const parent = byId.get(current);
    if (!parent) break;
    current = parent.parentId;
  }
  return result;
}

/**
 * The rows to show. While the search text filters the outline, every
 * matching row shows; otherwise rows under a collapsed ancestor are hidden.
 */
export function visibleRows(filtered: BinderItem[], binder: BinderItem[], collapsed: ReadonlySet<string>): BinderItem[] {
  const ordered = buildBinderTree(filtered);
  if (filtered.length < binder.length || collapsed.size === 0) return ordered;
  return ordered.filter((item) => !ancestorsOf(item, binder).some((id) => collapsed.has(id)));
}

/** The collapse set without the selection's ancestors; the same set when none was collapsed. */
export function expandPathTo(
  selectedId: string | null,
  binder: BinderItem[],
  collapsed: ReadonlySet<string>,
): ReadonlySet<string> {
  const selected = selectedId ? binder.find((item) => item.id === selectedId) : undefined;
  if (!selected) return collapsed;
  const ancestors = ancestorsOf(selected, binder).filter((id) => collapsed.has(id));
  if (ancestors.length === 0) return collapsed;
  const next = new Set(collapsed);
  for (const id of ancestors) next.delete(id);
  return next;
}

export const MENU_WIDTH = 248;
export const MENU_HEIGHT = 438;
export const MENU_MARGIN = 10;

/** Keeps the context menu inside the window with a margin on every side. */
export function placeContextMenu(x: number, y: number, windowWidth: number, windowHeight: number) {
  return {
    left: Math.max(MENU_MARGIN, Math.min(x, windowWidth - MENU_WIDTH - MENU_MARGIN)),
    top: Math.max(MENU_MARGIN, Math.min(y, windowHeight - MENU_HEIGHT - MENU_MARGIN)),
  };
}

/** Row indent in pixels. */
export const rowIndent = (depth: number) => 6 + 8 * depth;
