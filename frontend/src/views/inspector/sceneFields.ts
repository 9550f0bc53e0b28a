// The scene fields of a chapter, kept as JSON text in its `metadataJson`.
import type { SceneMetadata } from "../../model/records";

export type SceneTextKey = Exclude<keyof SceneMetadata, "timelineCards">;

/** The metadata object; text that does not parse, or is not an object, counts as empty. */
export function readSceneMetadata(metadataJson: string): Record<string, unknown> {
  try {
    const parsed: unknown = JSON.parse(metadataJson);
    return parsed !== null && typeof parsed === "object" && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

/** The metadata text with one key set, every other key kept as it was. */
export function withSceneField(metadataJson: string, key: SceneTextKey, value: string): string {
  return JSON.stringify({ ...readSceneMetadata(metadataJson), [key]: value });
}

export function sceneText(metadataJson: string, key: SceneTextKey): string {
  const value = readSceneMetadata(metadataJson)[key];
  return typeof value === "string" ? value : "";
}
