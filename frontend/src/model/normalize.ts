// Repairs a project read back from local storage, which may have been written
// by an older version of the page: every missing key gets its default.
import { defaultTimelineThreads, demoProject } from "./projects";
import {
  newId,
  nowIso,
  type BinderItem,
  type DocumentRecord,
  type ProjectState,
  type Snapshot,
  type StoryEntity,
} from "./records";

type Stored = Record<string, unknown>;

/** The stored list of objects, or undefined when the value is missing, null or not a list. */
function storedList(value: unknown): Stored[] | undefined {
  if (!Array.isArray(value)) return undefined;
  return value.filter((element): element is Stored => element !== null && typeof element === "object");
}

/** Sets `key` only where `record` lacks it; a key present with null stays null. */
function fill(record: Stored, key: string, value: unknown): void {
  if (!(key in record)) record[key] = value;
}

/**
 * The stored timeline threads: the default threads when the key is missing or
 * null; any other value that is not a list reads as no threads, so that one
 * damaged key costs the threads only, not the timeline or the rest of the project.
 */
function storedThreads(value: unknown): ProjectState["timelineThreads"] {
  if (value === undefined || value === null) return defaultTimelineThreads();
  return (storedList(value) ?? []) as unknown as ProjectState["timelineThreads"];
}

export function normalizeProjectState(stored: Stored): ProjectState {
  const id = (stored.id ?? newId()) as string;

  const binder = (storedList(stored.binder) ?? structuredClone(demoProject.binder)).map((raw) => {
    const item: Stored = { ...raw };
    fill(item, "projectId", id);
    fill(item, "includeInCompile", true);
    fill(item, "metadataJson", "{}");
    fill(item, "createdAt", nowIso());
    fill(item, "updatedAt", nowIso());
    return item as unknown as BinderItem;
  });

  const documents = (storedList(stored.documents) ?? structuredClone(demoProject.documents)).map((raw) => {
    const document: Stored = { ...raw };
    fill(document, "storagePath", "");
    fill(document, "contentHash", "");
    fill(document, "format", "markdown");
    return document as unknown as DocumentRecord;
  });

  const snapshots = (storedList(stored.snapshots) ?? []).map((raw) => {
    const snapshot: Stored = { ...raw };
    fill(snapshot, "note", "");
    return snapshot as unknown as Snapshot;
  });

  const storyEntities = (storedList(stored.storyEntities) ?? []).map((raw) => {
    const entity: Stored = { ...raw };
    fill(entity, "projectId", id);
    fill(entity, "createdAt", nowIso());
    return entity as unknown as StoryEntity;
  });

  // Keys not named below come from the stored project when it has them, else
  // from the demo project (title, author, target word count).
  const base: Stored = { ...structuredClone(demoProject) };
  delete base.dirPath;
  return {
    ...base,
    ...stored,
    id,
    binder,
    documents,
    snapshots,
    storyEntities,
    selectedItemId: (stored.selectedItemId ?? "chapter-1") as string,
    globalOutline: (stored.globalOutline ?? "") as string,
    worldRules: (stored.worldRules ?? "") as string,
    mainPlotline: (stored.mainPlotline ?? "") as string,
    timelineThreads: storedThreads(stored.timelineThreads),
    dailyWordCounts: (stored.dailyWordCounts ?? {}) as ProjectState["dailyWordCounts"],
    updatedAt: (stored.updatedAt ?? nowIso()) as string,
  } as ProjectState;
}
