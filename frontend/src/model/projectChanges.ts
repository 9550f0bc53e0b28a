// What changed in a project since a state that reached its folder: the
// change set the back end applies to that state (save_project_changes).
// Records are never changed in place, so a record or member that is the
// same object as in the base is unchanged; only the changed ones, and the
// positions of the unchanged ones, are sent. A chapter typed into sends
// that chapter, not the book.
import type { ProjectState } from "./records";

/** The record lists sent as positions in the base's list and new records. */
const LISTS = ["binder", "documents", "snapshots", "storyEntities"] as const;

export interface ProjectChanges {
  /** The base's `id` and `updatedAt`: the back end applies the changes only to that state. */
  base: { id: unknown; updatedAt: unknown };
  /** Top-level members, new or changed. */
  set: Record<string, unknown>;
  /** Top-level members the state no longer has. */
  unset: string[];
  /** Each changed list: a number for the base's element at that position, else the new element. */
  lists: Record<string, unknown[]>;
}

type Members = Record<string, unknown>;

const isList = (key: string): key is (typeof LISTS)[number] => (LISTS as readonly string[]).includes(key);

/**
 * The list as positions in `base` and new elements; null when it equals
 * `base` element for element; "whole" when it holds a number, which would
 * read as a position.
 */
function listChanges(base: unknown[], list: unknown[]): unknown[] | null | "whole" {
  if (list.some((element) => typeof element === "number")) return "whole";
  const positions = new Map<unknown, number>();
  base.forEach((element, index) => {
    if (typeof element === "object" && element !== null && !positions.has(element)) positions.set(element, index);
  });
  let same = base.length === list.length;
  const entries = list.map((element, index) => {
    const at = typeof element === "object" && element !== null ? positions.get(element) : undefined;
    if (at !== index) same = false;
    return at ?? element;
  });
  return same ? null : entries;
}

/** The changes that turn `base` into `next`; members whose value is undefined count as absent, as in JSON. */
export function projectChanges(base: ProjectState, next: ProjectState): ProjectChanges {
  const from = base as unknown as Members;
  const to = next as unknown as Members;
  const changes: ProjectChanges = { base: { id: from.id, updatedAt: from.updatedAt }, set: {}, unset: [], lists: {} };
  for (const [key, value] of Object.entries(to)) {
    if (value === undefined || value === from[key]) continue;
    const before = from[key];
    if (isList(key) && Array.isArray(value) && Array.isArray(before)) {
      const entries = listChanges(before, value);
      if (entries === "whole") changes.set[key] = value;
      else if (entries) changes.lists[key] = entries;
    } else {
      changes.set[key] = value;
    }
  }
  for (const [key, value] of Object.entries(from)) {
    if (value !== undefined && to[key] === undefined) changes.unset.push(key);
  }
  return changes;
}
