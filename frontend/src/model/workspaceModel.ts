// Small pure functions the workspace uses on a project.
import type { BinderItem, ProjectState, SceneMetadata } from "./records";

/** The first chapter or unit, else the first non-volume item, else the current selection. */
export function firstWritableItem(project: ProjectState): string | null {
  const writable = project.binder.find((item) => item.type === "chapter" || item.type === "scene");
  if (writable) return writable.id;
  const notVolume = project.binder.find((item) => item.type !== "volume");
  if (notVolume) return notVolume.id;
  return project.selectedItemId ?? null;
}

export function firstEntityId(project: ProjectState): string | null {
  return project.storyEntities[0]?.id ?? null;
}

/** The item's id and the ids of everything below it. */
export function collectDescendants(binder: readonly BinderItem[], itemId: string): Set<string> {
  const ids = new Set([itemId]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const item of binder) {
      if (item.parentId !== null && ids.has(item.parentId) && !ids.has(item.id)) {
        ids.add(item.id);
        grew = true;
      }
    }
  }
  return ids;
}

/** The left pane's share of the split screen, in percent. */
export function clampSplitRatio(value: number): number {
  return Number.isFinite(value) ? Math.min(85, Math.max(15, value)) : 50;
}

export type EditorFont = "serif" | "kaiti" | "sans" | "fangsong" | "monospace";

const stack = (families: string[], generic: string) => [...families.map((f) => `"${f}"`), generic].join(", ");

/** CSS font family of each editor font; any other value reads as `serif`. */
export const EDITOR_FONT_STACKS: Readonly<Record<EditorFont, string>> = {
  serif: stack(["Songti SC", "STSong", "SimSun", "NSimSun", "Noto Serif CJK SC"], "serif"),
  kaiti: stack(["Kaiti SC", "STKaiti", "KaiTi", "DFKai-SB"], "serif"),
  sans: stack(["PingFang SC", "Helvetica Neue", "Microsoft YaHei", "Segoe UI", "Heiti SC"], "sans-serif"),
  fangsong: stack(["FangSong", "STFangsong", "FangSong"], "serif"),
  monospace: stack(["Menlo", "Monaco", "Consolas", "Courier New"], "monospace"),
};

export function editorFontStack(font: string): string {
  return Object.hasOwn(EDITOR_FONT_STACKS, font) ? EDITOR_FONT_STACKS[font as EditorFont] : EDITOR_FONT_STACKS.serif;
}

/** A binder item's metadata; an empty or unparsable text (or one that is not an object) reads as {}. */
export function readSceneMetadata(metadataJson: string | null | undefined): SceneMetadata {
  if (!metadataJson) return {};
  try {
    const value: unknown = JSON.parse(metadataJson);
    return value !== null && typeof value === "object" && !Array.isArray(value) ? (value as SceneMetadata) : {};
  } catch {
    return {};
  }
}

/** The metadata text with one key set, as compact JSON. */
export function withSceneMetadata<K extends keyof SceneMetadata>(
  metadataJson: string | null | undefined,
  key: K,
  value: SceneMetadata[K],
): string {
  return JSON.stringify({ ...readSceneMetadata(metadataJson), [key]: value });
}
