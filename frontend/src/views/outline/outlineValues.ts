// Reading and writing the values the outline table edits: word targets typed
// as text, metadata keys that may hold anything, and which entity a stored
// point-of-view or location id names.
import type { EntityType, SceneMetadata, StoryEntity } from "../../model/records";

/**
 * A typed word target as a whole number: rounded down and kept between 0 and
 * the largest exact integer, 0 for an empty field or anything not a number.
 * The project is stored with integer targets, so a fraction would not survive.
 */
export function parseWordTarget(text: string): number {
  const value = Number(text.trim() === "" ? 0 : text);
  if (Number.isNaN(value)) return 0;
  return Math.min(Math.max(Math.floor(value), 0), Number.MAX_SAFE_INTEGER);
}

/** The text of a metadata key; anything that is not a text shows as empty. */
export function metadataText(metadata: SceneMetadata, key: keyof SceneMetadata): string {
  const value: unknown = metadata[key];
  return typeof value === "string" ? value : "";
}

/** The entities a chooser offers: those of one type, in list order. */
export function entitiesOfType(entities: readonly StoryEntity[], type: EntityType): StoryEntity[] {
  return entities.filter((entity) => entity.type === type);
}

/** A stored id that names no entity the chooser offers (deleted, or now of another type). */
export function isMissingRef(value: string, offered: readonly StoryEntity[]): boolean {
  return value !== "" && !offered.some((entity) => entity.id === value);
}
