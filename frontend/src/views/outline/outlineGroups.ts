// The outline table's groups: one per volume, then the items without one.
import type { BinderItem } from "../../model/records";

export const UNCATEGORIZED = "uncategorized";

export interface OutlineGroup {
  /** The volume's id, or `uncategorized`. */
  key: string;
  volume: BinderItem | null;
  items: BinderItem[];
}

/**
 * The volume an item belongs to: the first volume met walking up from the
 * item itself. The walk ends without one at a missing item or parent, or at
 * an id already visited (a parent cycle).
 */
export function volumeOf(itemId: string, byId: ReadonlyMap<string, BinderItem>): BinderItem | null {
  const visited = new Set<string>();
  let id: string | null = itemId;
  while (id && !visited.has(id)) {
    visited.add(id);
    const item = byId.get(id);
    if (!item) return null;
    if (item.type === "volume") return item;
    id = item.parentId;
  }
  return null;
}

/**
 * Every volume's group, empty ones included, by the volume's sort order; then
 * the group without a volume when it holds anything. Items keep board order.
 */
export function groupOutline(binder: readonly BinderItem[], boardItems: readonly BinderItem[]): OutlineGroup[] {
  const byId = new Map(binder.map((item) => [item.id, item]));
  const volumes = binder
    .filter((item) => item.type === "volume")
    .map((volume, index) => ({ volume, index }))
    .sort((a, b) => a.volume.sortOrder - b.volume.sortOrder || a.index - b.index);
  const groups = new Map<string, OutlineGroup>(
    volumes.map(({ volume }) => [volume.id, { key: volume.id, volume, items: [] }]),
  );
  const loose: OutlineGroup = { key: UNCATEGORIZED, volume: null, items: [] };
  for (const item of boardItems) {
    const volume = volumeOf(item.id, byId);
    const group = (volume && groups.get(volume.id)) || loose;
    group.items.push(item);
  }
  return loose.items.length ? [...groups.values(), loose] : [...groups.values()];
}
