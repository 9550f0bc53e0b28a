// The `@` and `[[` quick reference: what the text before the cursor asks for,
// and which story entities answer it.
import type { StoryEntity } from "../model/records";

export type MentionTrigger = "@" | "[[";

export interface MentionQuery {
  trigger: MentionTrigger;
  query: string;
}

// How far before the cursor the trigger is looked for.
export const MENTION_LOOKBACK = 20;

const MENTION_AT_END = /(@|\[\[)([^[\]@\s]*)$/;

export function detectMention(textBeforeCursor: string): MentionQuery | null {
  const m = MENTION_AT_END.exec(textBeforeCursor);
  return m ? { trigger: m[1] as MentionTrigger, query: m[2] } : null;
}

export function matchingEntities(entities: readonly StoryEntity[], query: string): StoryEntity[] {
  const q = query.toLowerCase();
  return entities.filter(
    (e) => e.name.toLowerCase().includes(q) || (e.aliases ?? []).some((a) => a.toLowerCase().includes(q)),
  );
}

export const ENTITY_ICONS: Record<string, string> = {
  character: "👤",
  location: "📍",
  organization: "👥",
};

export function entityIcon(type: string): string {
  return ENTITY_ICONS[type] ?? "🏷️";
}
