// The outline table's columns and the choice of visible ones, which is kept
// in local storage as a JSON array of column keys.
import type { SceneMetadata } from "../../model/records";

export type ItemColumnKey = "title" | "status" | "targetWordCount" | "synopsis";
export type MetadataColumnKey = Exclude<keyof SceneMetadata, "timelineCards">;
export type OutlinerColumnKey = ItemColumnKey | MetadataColumnKey;

export type ColumnEditor = "title" | "status" | "number" | "character" | "location" | "text" | "multiline";

export interface OutlinerColumn {
  key: OutlinerColumnKey;
  label: string;
  minWidth: number;
  /** Where the value lives: a binder item key, or a key of the item's scene metadata. */
  storedIn: "item" | "metadata";
  editor: ColumnEditor;
  placeholder?: string;
}

export const OUTLINER_COLUMNS: readonly OutlinerColumn[] = [
  { key: "title", label: "章节标题", minWidth: 180, storedIn: "item", editor: "title" },
  { key: "status", label: "写作状态", minWidth: 110, storedIn: "item", editor: "status" },
  { key: "targetWordCount", label: "目标字数", minWidth: 100, storedIn: "item", editor: "number" },
  { key: "povCharacter", label: "视角角色 (POV)", minWidth: 150, storedIn: "metadata", editor: "character", placeholder: "👤 请选择 POV 角色" },
  { key: "location", label: "关联故事地点", minWidth: 150, storedIn: "metadata", editor: "location", placeholder: "📍 请选择发生地点" },
  { key: "time", label: "故事时间", minWidth: 110, storedIn: "metadata", editor: "text", placeholder: "如：清晨、三年后" },
  { key: "conflict", label: "本幕冲突", minWidth: 180, storedIn: "metadata", editor: "text", placeholder: "本章核心戏剧冲突" },
  { key: "infoIncrement", label: "信息增量", minWidth: 180, storedIn: "metadata", editor: "text", placeholder: "透露的秘密或新线索" },
  { key: "emotionalPayoff", label: "情绪落点", minWidth: 140, storedIn: "metadata", editor: "text", placeholder: "如：林动深受打击" },
  { key: "chapterHook", label: "章节悬念钩子", minWidth: 140, storedIn: "metadata", editor: "text", placeholder: "句尾悬念钩子设置" },
  { key: "synopsis", label: "剧情大纲摘要", minWidth: 280, storedIn: "item", editor: "multiline", placeholder: "这一章发生了什么？" },
];

const ALL_KEYS: readonly string[] = OUTLINER_COLUMNS.map((column) => column.key);

/** The texts of a stored JSON array, or null when the text is missing, does not parse or is not an array. */
export function parseKeyList(text: string | null): string[] | null {
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === "string") : null;
  } catch {
    return null;
  }
}

/**
 * The visible column keys from their stored text: every column when nothing
 * usable is stored. The title column cannot be switched off, so a stored list
 * without it gets it back in front.
 */
export function visibleColumnsFrom(text: string | null): string[] {
  const stored = parseKeyList(text);
  if (stored === null) return [...ALL_KEYS];
  return stored.includes("title") ? stored : ["title", ...stored];
}

/** Removes a visible key, or appends a hidden one; the title always stays. */
export function toggleColumn(visible: readonly string[], key: string): string[] {
  if (key === "title") return [...visible];
  return visible.includes(key) ? visible.filter((entry) => entry !== key) : [...visible, key];
}

/** The visible columns in table order, whatever the order of the stored list. */
export function shownColumns(visible: readonly string[]): OutlinerColumn[] {
  return OUTLINER_COLUMNS.filter((column) => visible.includes(column.key));
}
