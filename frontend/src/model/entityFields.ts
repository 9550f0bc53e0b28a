// Reading a story entity's aliases and fields. Stored projects can hold
// them in the wrong kind (the back end writes null for a missing key, older
// or hand-edited files hold a string or a number), so every reader goes
// through these functions instead of trusting the record's declared type.
import type { StoryEntity } from "./records";

/** The entity's aliases: the text elements of its alias list, else none. */
export function entityAliases(entity: Pick<StoryEntity, "aliases">): string[] {
  const stored: unknown = entity.aliases;
  if (!Array.isArray(stored)) return [];
  return stored.filter((alias): alias is string => typeof alias === "string");
}

/** The entity's fields: a plain object, else an empty one. */
export function entityFields(entity: Pick<StoryEntity, "fields">): Record<string, unknown> {
  const stored: unknown = entity.fields;
  if (stored === null || typeof stored !== "object" || Array.isArray(stored)) return {};
  return stored as Record<string, unknown>;
}

/** One field's text; a missing key or a value that is not text reads as empty. */
export function fieldText(entity: Pick<StoryEntity, "fields">, key: string): string {
  const fields = entityFields(entity);
  if (!Object.hasOwn(fields, key)) return "";
  const value = fields[key];
  return typeof value === "string" ? value : "";
}

const ALIAS_SEPARATORS = /[、,，]/;

/** The alias list typed as one text: split at "、", "," and "，", trimmed, empty pieces dropped. */
export function splitAliases(text: string): string[] {
  return text
    .split(ALIAS_SEPARATORS)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
}

/** The aliases as the alias field shows them. */
export function joinAliases(aliases: readonly string[]): string {
  return aliases.join("、");
}

/** The entity with this id, else the list's first; none for an empty list. */
export function shownEntity(entities: readonly StoryEntity[], entityId: string | null | undefined): StoryEntity | undefined {
  return entities.find((e) => e.id === entityId) ?? entities[0];
}
