// Stand-in for the shared records module until it lands; replaced on merge.
export type {
  BinderItem,
  DocumentRecord,
  ProjectState,
  Snapshot,
  StoryEntity,
  TimelineThread,
  BinderStatus,
  BinderType,
  EntityType,
  SearchHit,
  ProjectLibrary,
} from "./records";
export { nowIso, newId } from "./records";
import type { BinderItem, ProjectState } from "./records";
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
