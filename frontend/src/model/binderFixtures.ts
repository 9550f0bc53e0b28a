// Small records for the outline's tests.
import type { BinderItem, BinderType, DocumentRecord, ProjectState } from "./records";

export const T0 = "2026-01-01T00:00:00.000Z";

/** An item titled by its id; `type` may be one the page does not know. */
export function binderItem(
  id: string,
  type: string,
  parentId: string | null,
  sortOrder = 1,
  extra: Partial<BinderItem> = {},
): BinderItem {
  return {
    id,
    parentId,
    type: type as BinderType,
    title: id,
    synopsis: "",
    status: "todo",
    targetWordCount: 0,
    sortOrder,
    projectId: "p",
    includeInCompile: true,
    metadataJson: "{}",
    createdAt: T0,
    updatedAt: T0,
    ...extra,
  };
}

export function projectOf(binder: BinderItem[], documents: DocumentRecord[] = [], extra: Partial<ProjectState> = {}): ProjectState {
  return {
    id: "p",
    title: "书",
    author: "",
    targetWordCount: 100000,
    updatedAt: T0,
    selectedItemId: null,
    binder,
    documents,
    snapshots: [],
    storyEntities: [],
    ...extra,
  };
}
