// The records the page keeps in memory and in local storage, and the two
// helpers that stamp them (time and identifier).
//
// The back end stores `ProjectState` and its four record lists by key; the
// page adds keys of its own (outline texts, timeline threads, daily counts,
// the project's folder) that the back end passes into project.json only and
// never returns from a load. Those keys are optional here: every reader treats
// a missing one as its default.

export type BinderType = "volume" | "scene" | "chapter" | "note";
export type BinderStatus = "idea" | "todo" | "draft" | "revising" | "done";
export type EntityType = "character" | "location" | "organization" | "term";

export interface BinderItem {
  id: string;
  parentId: string | null;
  type: BinderType;
  title: string;
  synopsis: string;
  status: BinderStatus;
  targetWordCount: number;
  sortOrder: number;
  projectId: string;
  includeInCompile: boolean;
  /** A `SceneMetadata` object as compact JSON text; "{}" for new items. */
  metadataJson: string;
  createdAt: string;
  updatedAt: string;
}

export interface DocumentRecord {
  id: string;
  binderItemId: string;
  /** The manuscript in the stored text format. */
  content: string;
  /** Empty until the back end saves the document and fills it in. */
  storagePath: string;
  format: "markdown";
  /** Empty until the back end saves the document and fills it in. */
  contentHash: string;
  updatedAt: string;
}

export interface Snapshot {
  id: string;
  documentId: string;
  title: string;
  content: string;
  note: string;
  createdAt: string;
}

export interface StoryEntity {
  id: string;
  type: EntityType;
  name: string;
  aliases: string[];
  description: string;
  fields: Record<string, string>;
  projectId: string;
  createdAt: string;
  updatedAt: string;
}

export interface TimelineThread {
  id: string;
  name: string;
  /** "#" and six hexadecimal digits. */
  color: string;
}

export interface ProjectState {
  id: string;
  title: string;
  author: string;
  targetWordCount: number;
  updatedAt: string;
  selectedItemId: string | null;
  binder: BinderItem[];
  documents: DocumentRecord[];
  snapshots: Snapshot[];
  storyEntities: StoryEntity[];
  // Kept by the page only.
  globalOutline?: string;
  worldRules?: string;
  mainPlotline?: string;
  timelineThreads?: TimelineThread[];
  /** Local calendar day (YYYY-MM-DD) to words added that day. */
  dailyWordCounts?: Record<string, number>;
  /** The project's folder; absent, empty or "browser://..." for a local project. */
  dirPath?: string;
  /**
   * Set on a folder project read back from local storage, where it is kept
   * without its texts and snapshots, until it is loaded from its folder:
   * until then its documents' contents and its snapshot list are not real.
   */
  textsInFolder?: boolean;
}

export interface ProjectLibrary {
  activeProjectId: string;
  /** In order of adding: the order of the project switcher. */
  projects: ProjectState[];
}

/** What a binder item's `metadataJson` holds; every key is optional. */
export interface SceneMetadata {
  /** Id of the character whose point of view the chapter takes. */
  povCharacter?: string;
  /** Id of a location entity. */
  location?: string;
  /** Story time in the writer's words. */
  time?: string;
  conflict?: string;
  infoIncrement?: string;
  emotionalPayoff?: string;
  chapterHook?: string;
  /** Timeline thread id to the text of this chapter's card on it. */
  timelineCards?: Record<string, string>;
}

export type SaveStatus = "idle" | "saving" | "saved" | "error";

export interface DiffRun {
  type: "equal" | "insert" | "delete";
  text: string;
}

/** One element of the `list_project_backups` reply. */
export interface BackupEntry {
  name: string;
  type: "auto" | "daily";
  time: string;
}

/** One element of the `search_project` reply; matches in `preview` are wrapped in "===". */
export interface SearchHit {
  itemId: string;
  type: string;
  title: string;
  preview: string;
}

/** The current time as YYYY-MM-DDTHH:MM:SS.sssZ. */
export function nowIso(): string {
  return new Date().toISOString();
}

/** A random version 4 UUID, or time-and-random text where the platform has no UUID source. */
export function newId(): string {
  const uuid = globalThis.crypto?.randomUUID;
  if (typeof uuid === "function") return uuid.call(globalThis.crypto);
  return `${Date.now()}-${Math.random().toString(16).slice(2)}`;
}
