// Edits of one project's outline, texts, snapshots and story entities.
// Every function is pure: it takes the current project and returns the next
// one (or the same object when nothing applies). The workspace store applies
// them to the active project (`edit`, `updateActiveProject`); components only
// call back.
import { countDocument, type CountDocument } from "./documentWords";
import { makeBinderItem, makeDocument, makeEntity } from "./projects";
import { newId, nowIso } from "./records";
import { collectDescendants, firstWritableItem } from "./workspaceModel";
import { landingOf, placeItem, readingOrder } from "./readingOrder";
import { entityFields } from "./entityFields";
import type {
  BinderItem,
  BinderStatus,
  DocumentRecord,
  EntityType,
  ProjectState,
  Snapshot,
  StoryEntity,
  TimelineThread,
} from "./records";

export const MAX_SNAPSHOTS_PER_DOCUMENT = 15;
const NOTE_SYNOPSIS = "临时存放对白、桥段、设定和伏笔。";

type NewItemFields = Pick<BinderItem, "parentId" | "type" | "title" | "status" | "targetWordCount" | "sortOrder"> &
  Partial<Pick<BinderItem, "synopsis" | "includeInCompile">>;

function newItem(project: ProjectState, fields: NewItemFields, now: string): BinderItem {
  const { includeInCompile = true, synopsis = "", ...rest } = fields;
  return { ...makeBinderItem(project.id, now, { id: newId(), synopsis, ...rest }), includeInCompile };
}

const newDocument = (itemId: string, now: string) => makeDocument({ id: newId(), binderItemId: itemId, content: "" }, now);

/** A root item has no parent; an empty parent id counts as none. */
export const parentKey = (item: BinderItem): string | null => item.parentId || null;

const findItem = (project: ProjectState, id: string | null | undefined) =>
  id ? project.binder.find((item) => item.id === id) : undefined;

const orderOf = (item: BinderItem) => (Number.isFinite(item.sortOrder) ? item.sortOrder : 0);

const childrenOfType = (binder: BinderItem[], parentId: string | null, type: string) =>
  binder.filter((item) => parentKey(item) === parentId && item.type === type);

/**
 * The sort order that puts a new item after every one of `siblings`.
 * Counting the siblings would repeat a number after a deletion.
 */
const nextSortOrder = (siblings: BinderItem[]) => siblings.reduce((max, item) => Math.max(max, orderOf(item)), 0) + 1;

/** The first of `items` with the smallest sort order (list order breaks ties). */
function lowestOrder(items: BinderItem[]): BinderItem | undefined {
  return items.reduce<BinderItem | undefined>((best, item) => (!best || orderOf(item) < orderOf(best) ? item : best), undefined);
}

function withSelection(project: ProjectState, added: BinderItem[], docs: DocumentRecord[], selectId: string): ProjectState {
  return {
    ...project,
    binder: [...project.binder, ...added],
    documents: [...project.documents, ...docs],
    selectedItemId: selectId,
  };
}

const newVolume = (project: ProjectState, title: string, sortOrder: number, now: string) =>
  newItem(project, { parentId: null, type: "volume", title, status: "todo", targetWordCount: 40000, sortOrder }, now);

const newUnit = (project: ProjectState, volumeId: string, title: string, now: string) =>
  newItem(
    project,
    {
      parentId: volumeId,
      type: "scene",
      title,
      status: "todo",
      targetWordCount: 15000,
      sortOrder: nextSortOrder(childrenOfType(project.binder, volumeId, "scene")),
    },
    now,
  );

export function addVolume(project: ProjectState): ProjectState {
  const now = nowIso();
  const roots = childrenOfType(project.binder, null, "volume");
  const volume = newVolume(project, `第${roots.length + 1}卷 新分卷`, nextSortOrder(roots), now);
  return withSelection(project, [volume], [], volume.id);
}

/** The volume that holds or is `item`: itself, a unit's parent, a chapter's unit's parent. */
function volumeFor(project: ProjectState, item: BinderItem | undefined): BinderItem | undefined {
  if (!item) return undefined;
  if (item.type === "volume") return item;
  if (item.type === "scene") return findItem(project, item.parentId);
  if (item.type === "chapter") return findItem(project, findItem(project, item.parentId)?.parentId);
  return undefined;
}

export function addScene(project: ProjectState, referenceId?: string | null): ProjectState {
  const now = nowIso();
  const added: BinderItem[] = [];
  let volume =
    volumeFor(project, findItem(project, referenceId)) ??
    volumeFor(project, findItem(project, project.selectedItemId)) ??
    lowestOrder(project.binder.filter((item) => item.type === "volume"));
  if (!volume) {
    volume = newVolume(project, "第一卷 新分卷", 1, now);
    added.push(volume);
  }
  const count = childrenOfType(project.binder, volume.id, "scene").length;
  const unit = newUnit(project, volume.id, `第${count + 1}单元 新单元`, now);
  return withSelection(project, [...added, unit], [newDocument(unit.id, now)], unit.id);
}

/** The unit and volume that a chapter added next to `item` belongs in. */
function placeFor(project: ProjectState, item: BinderItem | undefined): { unit?: BinderItem; volume?: BinderItem } {
  if (!item) return {};
  if (item.type === "scene") return { unit: item, volume: findItem(project, item.parentId) };
  if (item.type === "chapter") {
    const unit = findItem(project, item.parentId);
    return { unit, volume: findItem(project, unit?.parentId) };
  }
  if (item.type === "volume") {
    return { volume: item, unit: lowestOrder(childrenOfType(project.binder, item.id, "scene")) };
  }
  return {};
}

export function addChapter(project: ProjectState, referenceId?: string | null): ProjectState {
  const now = nowIso();
  const selected = findItem(project, project.selectedItemId);
  let place = placeFor(project, findItem(project, referenceId));
  if (!place.unit && !place.volume) place = placeFor(project, selected);

  // Volumes and units made on the way go to the end of the binder, before the chapter.
  const added: BinderItem[] = [];
  let unit = place.unit;
  if (!unit && place.volume) {
    unit = newUnit(project, place.volume.id, "第一单元 新单元", now);
    added.push(unit);
  }
  unit ??= lowestOrder(project.binder.filter((item) => item.type === "scene"));
  if (!unit) {
    let volume = selected?.type === "volume" ? selected : lowestOrder(project.binder.filter((item) => item.type === "volume"));
    if (!volume) {
      volume = newVolume(project, "第一卷 新分卷", 1, now);
      added.push(volume);
    }
    unit = newUnit({ ...project, binder: [...project.binder, ...added] }, volume.id, "第一单元 新单元", now);
    added.push(unit);
  }

  const siblings = childrenOfType(project.binder, unit.id, "chapter");
  const chapter = newItem(
    project,
    {
      parentId: unit.id,
      type: "chapter",
      title: `第${siblings.length + 1}章 新章节`,
      status: "todo",
      targetWordCount: 3000,
      sortOrder: nextSortOrder(siblings),
    },
    now,
  );
  return withSelection(project, [...added, chapter], [newDocument(chapter.id, now)], chapter.id);
}

export function addNote(project: ProjectState): ProjectState {
  const now = nowIso();
  const roots = project.binder.filter((item) => parentKey(item) === null);
  const count = roots.filter((item) => item.type === "note").length;
  const note = newItem(
    project,
    {
      parentId: null,
      type: "note",
      title: count === 0 ? "灵感抽屉" : `灵感笔记 ${count + 1}`,
      synopsis: NOTE_SYNOPSIS,
      status: "idea",
      targetWordCount: 0,
      sortOrder: nextSortOrder(roots),
      includeInCompile: false,
    },
    now,
  );
  return withSelection(project, [note], [newDocument(note.id, now)], note.id);
}

function mapItems(project: ProjectState, ids: Iterable<string>, change: (item: BinderItem) => BinderItem): ProjectState {
  const wanted = new Set(ids);
  if (!project.binder.some((item) => wanted.has(item.id))) return project;
  return { ...project, binder: project.binder.map((item) => (wanted.has(item.id) ? change(item) : item)) };
}

/** A blank title is refused; the title is kept trimmed. */
export function renameItem(project: ProjectState, id: string, title: string): ProjectState {
  const trimmed = title.trim();
  if (!trimmed) return project;
  const now = nowIso();
  return mapItems(project, [id], (item) => ({ ...item, title: trimmed, updatedAt: now }));
}

/** A split-screen pane's title edit: taken as typed, with a new item time. */
export function retitleItem(project: ProjectState, id: string, title: string): ProjectState {
  const now = nowIso();
  return mapItems(project, [id], (item) => ({ ...item, title, updatedAt: now }));
}

export function setItemStatus(project: ProjectState, id: string, status: BinderStatus): ProjectState {
  const now = nowIso();
  return mapItems(project, [id], (item) => ({ ...item, status, updatedAt: now }));
}

/** A missing flag counts as "included", so the first toggle excludes. */
export function toggleIncludeInCompile(project: ProjectState, id: string): ProjectState {
  const now = nowIso();
  return mapItems(project, [id], (item) => ({ ...item, includeInCompile: item.includeInCompile === false, updatedAt: now }));
}

/** Merges fields into an item without renewing its time (outline table, timeline, inspector). */
export function updateItem(project: ProjectState, id: string, fields: Partial<BinderItem>): ProjectState {
  return mapItems(project, [id], (item) => ({ ...item, ...fields }));
}

export function bulkUpdateStatus(project: ProjectState, ids: string[], status: BinderStatus): ProjectState {
  return mapItems(project, ids, (item) => ({ ...item, status }));
}

export function bulkUpdateWordCount(project: ProjectState, ids: string[], targetWordCount: number): ProjectState {
  return mapItems(project, ids, (item) => ({ ...item, targetWordCount }));
}

/**
 * The board's drag: `order` is the board's cards in reading order with the
 * card `movedId` put at a new place. The item moves there in the outline
 * (into another unit when it was dropped among that unit's chapters), and
 * only its new siblings are renumbered. An order in which that card stands
 * where it stood changes nothing.
 */
export function reorderItems(project: ProjectState, order: readonly BinderItem[], movedId: string): ProjectState {
  const before = readingOrder(project.binder);
  const known = new Set(before.map((item) => item.id));
  const after = order.filter((item) => known.has(item.id));
  const place = (list: readonly BinderItem[]) => {
    const k = list.findIndex((item) => item.id === movedId);
    return [list[k - 1]?.id, list[k + 1]?.id].join("\n");
  };
  if (place(before) === place(after)) return project;
  const landing = landingOf(project.binder, after, movedId);
  if (!landing) return project;
  const changes = placeItem(project.binder, movedId, landing);
  // Items the move leaves as they were keep their records: views that skip
  // unchanged records (the board's cards, the sidebar's rows) then redraw
  // only what moved.
  return mapItems(project, changes.keys(), (item) => ({ ...item, ...changes.get(item.id) }));
}

/** Swaps sort orders with the previous or next sibling of the same type. */
export function moveItem(project: ProjectState, id: string, direction: "up" | "down"): ProjectState {
  const item = findItem(project, id);
  if (!item) return project;
  const siblings = childrenOfType(project.binder, parentKey(item), item.type).sort((a, b) => orderOf(a) - orderOf(b));
  const index = siblings.findIndex((sibling) => sibling.id === id);
  const other = siblings[direction === "up" ? index - 1 : index + 1];
  if (!other) return project;
  const now = nowIso();
  const mine = item.sortOrder;
  const theirs = other.sortOrder;
  return mapItems(project, [item.id, other.id], (entry) =>
    entry.id === item.id ? { ...entry, sortOrder: theirs, updatedAt: now } : { ...entry, sortOrder: mine, updatedAt: now },
  );
}

/** Copies an item with everything below it and their texts; the copy is selected. */
export function duplicateItem(project: ProjectState, id: string): ProjectState {
  const original = findItem(project, id);
  if (!original) return project;
  const now = nowIso();
  const members = collectDescendants(project.binder, id);
  const newIds = new Map<string, string>();
  for (const item of project.binder) if (members.has(item.id)) newIds.set(item.id, newId());

  const copies = project.binder
    .filter((item) => members.has(item.id))
    .map((item): BinderItem => {
      const base = { ...item, id: newIds.get(item.id)!, projectId: project.id, createdAt: now, updatedAt: now };
      if (item.id !== id) return { ...base, parentId: newIds.get(item.parentId!)! };
      return {
        ...base,
        title: `${item.title} 副本`,
        sortOrder: nextSortOrder(childrenOfType(project.binder, parentKey(item), item.type)),
      };
    });
  const docCopies = project.documents
    .filter((doc) => members.has(doc.binderItemId))
    .map((doc) => ({
      ...doc,
      id: newId(),
      binderItemId: newIds.get(doc.binderItemId)!,
      updatedAt: now,
      storagePath: "",
      contentHash: "",
    }));
  return withSelection(project, copies, docCopies, newIds.get(id)!);
}

/**
 * Removes the items with all their descendants, their documents and those
 * documents' snapshots. A removed selection moves to the first writable item
 * left (or stays when none is left).
 */
export function deleteItems(project: ProjectState, ids: string[]): ProjectState {
  const removed = new Set<string>();
  for (const id of ids) {
    if (findItem(project, id)) for (const member of collectDescendants(project.binder, id)) removed.add(member);
  }
  if (removed.size === 0) return project;
  const removedDocs = new Set(project.documents.filter((doc) => removed.has(doc.binderItemId)).map((doc) => doc.id));
  const next: ProjectState = {
    ...project,
    binder: project.binder.filter((item) => !removed.has(item.id)),
    documents: project.documents.filter((doc) => !removedDocs.has(doc.id)),
    snapshots: project.snapshots.filter((snap) => !removedDocs.has(snap.documentId)),
  };
  if (project.selectedItemId && removed.has(project.selectedItemId)) next.selectedItemId = firstWritableItem(next);
  return next;
}

export function updateThreads(project: ProjectState, threads: TimelineThread[]): ProjectState {
  return { ...project, timelineThreads: threads };
}

/** The writer's local calendar date, YYYY-MM-DD. */
export function localDateKey(date: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/**
 * Replaces the text of the item's document. Words added count towards
 * today's total; removing text never lowers it. An item without a document
 * has no text to change. `count` gives a document's words (the workspace
 * passes its cache, which then already knows the new text's count).
 */
export function setItemText(
  project: ProjectState,
  itemId: string,
  content: string,
  now = new Date(),
  count: CountDocument = countDocument,
): ProjectState {
  const doc = project.documents.find((entry) => entry.binderItemId === itemId);
  if (!doc) return project;
  // The old text first: a per-document cache then keeps the new text's count.
  const before = count(doc);
  const added = count({ ...doc, content }) - before;
  let daily = project.dailyWordCounts;
  if (added > 0) {
    const today = localDateKey(now);
    daily = { ...daily, [today]: (daily?.[today] ?? 0) + added };
  }
  return {
    ...project,
    dailyWordCounts: daily,
    documents: project.documents.map((entry) =>
      entry === doc ? { ...entry, content, updatedAt: now.toISOString() } : entry,
    ),
  };
}

/**
 * Puts a snapshot of the selected item's text first in the list. A document
 * keeps at most 15: older ones beyond that go, oldest first.
 */
export function addSnapshot(project: ProjectState): ProjectState {
  const item = findItem(project, project.selectedItemId);
  const doc = item && project.documents.find((entry) => entry.binderItemId === item.id);
  if (!item || !doc) return project;
  const snapshot: Snapshot = {
    id: newId(),
    documentId: doc.id,
    title: `${item.title} 快照`,
    content: doc.content,
    note: "",
    createdAt: nowIso(),
  };
  const earlier = project.snapshots.filter((snap) => snap.documentId === doc.id);
  const keep = MAX_SNAPSHOTS_PER_DOCUMENT - 1;
  const dropped = new Set(
    earlier
      .map((snap, index) => ({ snap, index }))
      // Newest first by time; among equal times the earlier list entry is the newer.
      .sort((a, b) => (a.snap.createdAt < b.snap.createdAt ? 1 : a.snap.createdAt > b.snap.createdAt ? -1 : a.index - b.index))
      .slice(keep)
      .map(({ snap }) => snap),
  );
  return { ...project, snapshots: [snapshot, ...project.snapshots.filter((snap) => !dropped.has(snap))] };
}

export function restoreSnapshot(project: ProjectState, snapshot: Snapshot): ProjectState {
  const now = nowIso();
  if (!project.documents.some((doc) => doc.id === snapshot.documentId)) return project;
  return {
    ...project,
    documents: project.documents.map((doc) =>
      doc.id === snapshot.documentId ? { ...doc, content: snapshot.content, updatedAt: now } : doc,
    ),
  };
}

const ENTITY_NAMES: Record<string, string> = {
  character: "新角色",
  location: "新地点",
  organization: "新组织",
};

export function newStoryEntity(projectId: string, type: EntityType = "character"): StoryEntity {
  const name = ENTITY_NAMES[type] ?? "新术语";
  return makeEntity(projectId, nowIso(), { id: newId(), type, name, aliases: [], description: "", fields: {} });
}

export function addEntity(project: ProjectState, entity: StoryEntity): ProjectState {
  return { ...project, storyEntities: [...project.storyEntities, entity] };
}

function mapEntity(project: ProjectState, id: string, change: (entity: StoryEntity) => StoryEntity): ProjectState {
  if (!project.storyEntities.some((entity) => entity.id === id)) return project;
  return { ...project, storyEntities: project.storyEntities.map((entity) => (entity.id === id ? change(entity) : entity)) };
}

export function updateEntity(project: ProjectState, id: string, fields: Partial<StoryEntity>): ProjectState {
  const now = nowIso();
  return mapEntity(project, id, (entity) => ({ ...entity, ...fields, updatedAt: now }));
}

/** Sets one named field and keeps the others. */
export function updateEntityField(project: ProjectState, id: string, key: string, value: string): ProjectState {
  const now = nowIso();
  return mapEntity(project, id, (entity) => {
    return { ...entity, fields: { ...entityFields(entity), [key]: value } as Record<string, string>, updatedAt: now };
  });
}

export type ProjectFields = Partial<
  Pick<ProjectState, "globalOutline" | "worldRules" | "mainPlotline" | "author" | "targetWordCount">
>;

/** The whole-book texts, the author and the target word count. */
export function updateProjectFields(project: ProjectState, fields: ProjectFields): ProjectState {
  return { ...project, ...fields };
}
