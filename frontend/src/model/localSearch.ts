// Workspace search without the back end (local projects, web debug mode):
// binder items first, then story entities, every hit with an excerpt whose
// matches are wrapped in "===".
import { entityAliases, entityFields } from "./entityFields";
import type { ProjectState, SearchHit, StoryEntity } from "./records";
import { writerText } from "./writerText";

const EXCERPT_MARGIN = 15;

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

function hitFor(haystack: string, needle: string, query: string): string | null {
  const position = haystack.toLowerCase().indexOf(needle);
  if (position < 0) return null;
  return excerptAt(haystack, position, needle, query);
}

function excerptAt(haystack: string, position: number, needle: string, query: string): string {
  const start = Math.max(0, position - EXCERPT_MARGIN);
  const end = Math.min(haystack.length, position + needle.length + EXCERPT_MARGIN);
  const excerpt = haystack.slice(start, end);
  // The text as typed, taken literally and compared without regard to case.
  return excerpt.replace(new RegExp(escapeRegExp(query), "gi"), (m) => `===${m}===`);
}

/** All hits for a non-blank search text; no limit. */
export function localSearch(project: ProjectState, query: string): SearchHit[] {
  const needle = query.trim().toLowerCase();
  if (!needle) return [];
  const hits: SearchHit[] = [];
  // Chapters are searched and previewed as the writer sees them: no tags,
  // markers or character references.
  const contentOf = new Map(project.documents.map((d) => [d.binderItemId, d.content]));
  for (const item of project.binder) {
    const text = [item.title, item.synopsis, writerText(contentOf.get(item.id))].join(" ");
    const preview = hitFor(text, needle, query);
    if (preview !== null) hits.push({ itemId: item.id, type: item.type, title: item.title, preview });
  }
  for (const entity of project.storyEntities) {
    const preview = hitFor(entityText(entity), needle, query);
    if (preview !== null) hits.push({ itemId: entity.id, type: entity.type, title: entity.name, preview });
  }
  return hits;
}

/**
 * A story entity as the writer reads it: the name, its aliases in brackets,
 * then the description and every non-empty text field, joined by " · ".
 */
export function entityText(entity: StoryEntity): string {
  const aliases = entityAliases(entity);
  const head = entity.name + (aliases.length > 0 ? "（" + aliases.join("、") + "）" : "");
  const values = Object.values(entityFields(entity)).filter((v): v is string => typeof v === "string" && v.trim() !== "");
  return [head, entity.description, ...values].filter((part) => typeof part === "string" && part.trim() !== "").join(" · ");
}

/**
 * The full-text index keeps an entity's aliases and fields as stored JSON,
 * so its excerpts read `[] {"age":...}`. A hit on a story entity of the
 * project gets its preview from the entity as the writer reads it: around
 * the first match, else its beginning. Other hits pass unchanged.
 */
export function withReadableEntityPreviews(project: ProjectState, hits: readonly SearchHit[], query: string): SearchHit[] {
  const byId = new Map(project.storyEntities.map((entity) => [entity.id, entity]));
  const needle = query.trim().toLowerCase();
  return hits.map((hit) => {
    const entity = byId.get(hit.itemId);
    if (!entity) return hit;
    const text = entityText(entity);
    const start = text.slice(0, 2 * EXCERPT_MARGIN);
    const preview = (needle && hitFor(text, needle, query)) || (start.length < text.length ? start + "..." : start);
    return { ...hit, preview };
  });
}
