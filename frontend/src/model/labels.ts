// The Chinese labels of record values.
import type { BinderStatus, EntityType } from "./records";

const STATUS_LABELS: Record<BinderStatus, string> = {
  idea: "灵感",
  todo: "待写",
  draft: "草稿",
  revising: "修订",
  done: "完成",
};

const ENTITY_TYPE_LABELS: Record<EntityType, string> = {
  character: "角色",
  location: "地点",
  organization: "组织",
  term: "术语",
};

/** The label of a binder status; undefined for any other value, which callers show as nothing. */
export function statusLabel(status: string): string | undefined {
  return Object.hasOwn(STATUS_LABELS, status) ? STATUS_LABELS[status as BinderStatus] : undefined;
}

/** The label of a story-entity type; undefined for any other value. */
export function entityTypeLabel(type: string): string | undefined {
  return Object.hasOwn(ENTITY_TYPE_LABELS, type) ? ENTITY_TYPE_LABELS[type as EntityType] : undefined;
}

/** The label of a binder item type; every unknown type reads as a note. */
export function binderTypeLabel(type: string): string {
  switch (type) {
    case "volume":
      return "分卷";
    case "scene":
      return "单元";
    case "chapter":
      return "章节";
    default:
      return "笔记";
  }
}

// One formatter for the page's life: a list of hundreds of rows formats a
// number per row, and toLocaleString builds a new formatter on every call.
const chineseNumber = new Intl.NumberFormat("zh-CN");

/** A count with the thousands grouping a Chinese reader expects (5,408). */
export const grouped = (n: number): string => chineseNumber.format(n);
