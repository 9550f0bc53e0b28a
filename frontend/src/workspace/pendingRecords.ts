// Stand-in for the shared records module until it lands; replaced on merge.
export type ItemType = "volume" | "scene" | "chapter" | "note" | (string & {});
export type ItemStatus = "idea" | "todo" | "draft" | "revising" | "done" | (string & {});

export interface BinderItem {
  id: string;
  parentId: string | null;
  type: ItemType;
  title: string;
  synopsis: string;
  status: ItemStatus;
  targetWordCount: number;
  sortOrder: number;
  projectId: string | null;
  includeInCompile?: boolean;
  metadataJson: string;
  createdAt: string;
  updatedAt: string;
}
export interface DocumentRecord {
  id: string;
  binderItemId: string;
  content: string;
  storagePath: string;
  format: string;
  contentHash: string;
  updatedAt: string;
}
export interface Snapshot {
  id: string;
  documentId: string;
  title: string;
  content: string;
  note?: string;
  createdAt: string;
}
export interface StoryEntity {
  id: string;
  type: string;
  name: string;
  aliases: string[];
  description: string;
  fields: Record<string, string>;
  projectId?: string;
  createdAt?: string;
  updatedAt: string;
}
export interface TimelineThread { id: string; name: string; color: string }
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
  globalOutline?: string;
  worldRules?: string;
  mainPlotline?: string;
  timelineThreads?: TimelineThread[];
  dailyWordCounts?: Record<string, number>;
  dirPath?: string;
}
export const nowIso = () => new Date().toISOString();
export const newId = () => crypto.randomUUID();
export function countWords(text: string): number {
  const cjk = text.match(/[\u4e00-\u9fff]/g)?.length ?? 0;
  const latin = text.match(/[A-Za-z0-9]+(?:['-][A-Za-z0-9]+)*/g)?.length ?? 0;
  return cjk + latin;
}
export const plainTextForCount = (t: string) => t;
export function collectDescendants(binder: BinderItem[], id: string): Set<string> {
  const set = new Set([id]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const item of binder) {
      if (item.parentId && set.has(item.parentId) && !set.has(item.id)) {
        set.add(item.id);
        grew = true;
      }
    }
  }
  return set;
}
export function firstWritableItem(p: ProjectState): string | null {
  return (
    p.binder.find((i) => i.type === "chapter" || i.type === "scene")?.id ??
    p.binder.find((i) => i.type !== "volume")?.id ??
    p.selectedItemId ??
    null
  );
}
export const binderTypeLabel = (t: string) =>
  t === "volume" ? "分卷" : t === "scene" ? "单元" : t === "chapter" ? "章节" : "笔记";
export const statusLabel = (s: string) =>
  ({ idea: "灵感", todo: "待写", draft: "草稿", revising: "修订", done: "完成" })[s];
