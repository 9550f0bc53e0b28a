// Values the workspace derives from the active project on every change.
// `count` is the word count of one document's text (the workspace passes
// its per-document cache, so unchanged texts are not counted again).
import type { CountDocument } from "./documentWords";
import type { BinderItem, DocumentRecord, ProjectState, Snapshot, StoryEntity } from "./records";
import { entityAliases, fieldText, shownEntity } from "./entityFields";
import { readingOrder } from "./readingOrder";

export function activeItemOf(project: ProjectState): BinderItem | undefined {
  return project.binder.find((i) => i.id === project.selectedItemId);
}

export function documentOf(project: ProjectState, itemId: string | null | undefined): DocumentRecord | undefined {
  if (!itemId) return undefined;
  return project.documents.find((d) => d.binderItemId === itemId);
}

export function totalWords(project: ProjectState, count: CountDocument): number {
  return project.documents.reduce((sum, d) => sum + count(d), 0);
}

/**
 * Chapters count their own document; every other item adds up its children.
 * A parent cycle is cut where it closes, so the totals always terminate.
 */
export function itemWordCounts(project: ProjectState, count: CountDocument): Record<string, number> {
  const docWords = new Map<string, number>();
  for (const d of project.documents) docWords.set(d.binderItemId, count(d));
  const children = new Map<string, BinderItem[]>();
  for (const item of project.binder) {
    if (!item.parentId) continue;
    const list = children.get(item.parentId) ?? [];
    list.push(item);
    children.set(item.parentId, list);
  }
  const result: Record<string, number> = {};
  const visiting = new Set<string>();
  const countOf = (item: BinderItem): number => {
    if (item.id in result) return result[item.id];
    if (visiting.has(item.id)) return 0;
    visiting.add(item.id);
    let words: number;
    if (item.type === "chapter") words = docWords.get(item.id) ?? 0;
    else words = (children.get(item.id) ?? []).reduce((sum, child) => sum + countOf(child), 0);
    visiting.delete(item.id);
    result[item.id] = words;
    return words;
  };
  for (const item of project.binder) countOf(item);
  return result;
}

/** Items whose title, synopsis and text contain the search text, with each one's parent. */
export function filteredBinder(project: ProjectState, query: string): BinderItem[] {
  const needle = query.trim().toLowerCase();
  if (!needle) return project.binder;
  const contentOf = new Map(project.documents.map((d) => [d.binderItemId, d.content]));
  const marked = new Set<string>();
  for (const item of project.binder) {
    const text = [item.title, item.synopsis, contentOf.get(item.id) ?? ""].join(" ").toLowerCase();
    if (text.includes(needle)) {
      marked.add(item.id);
      if (item.parentId) marked.add(item.parentId);
    }
  }
  return project.binder.filter((i) => marked.has(i.id));
}

/** Chapters and units in reading order: the sidebar's order, depth first through volumes and units. */
export function boardItems(project: Pick<ProjectState, "binder">): BinderItem[] {
  return readingOrder(project.binder);
}

export function snapshotsOf(project: ProjectState, documentId: string | undefined): Snapshot[] {
  if (!documentId) return [];
  return project.snapshots.filter((s) => s.documentId === documentId);
}

const ENTITY_SEARCH_FIELDS = ["role", "motivation", "secret", "firstAppearance", "notes"];

export function filteredEntities(project: Pick<ProjectState, "storyEntities">, query: string): StoryEntity[] {
  const needle = query.trim().toLowerCase();
  if (!needle) return project.storyEntities;
  return project.storyEntities.filter((entity) => {
    const fields = ENTITY_SEARCH_FIELDS.map((k) => fieldText(entity, k));
    const aliases = entityAliases(entity).join(" ");
    const parts = [entity.name, aliases, entity.description, ...fields];
    const text = parts.filter((part) => typeof part === "string" && part !== "").join(" ").toLowerCase();
    return text.includes(needle);
  });
}

/** The selected story entity: the one with the id, else the project's first. */
export function selectedEntityOf(project: Pick<ProjectState, "storyEntities">, entityId: string | null): StoryEntity | undefined {
  return shownEntity(project.storyEntities, entityId);
}
