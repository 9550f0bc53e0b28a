// Workspace search without the back end (local projects, web debug mode):
// binder items first, then story entities, every hit with an excerpt whose
// matches are wrapped in "===".
import type { ProjectState, SearchHit } from "./records";
import { writerText } from "./writerText";

const EXCERPT_MARGIN = 15;

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

function hitFor(haystack: string, needle: string, query: string): string | null {
  const position = haystack.toLowerCase().indexOf(needle);
  if (position < 0) return null;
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
    const text = [
      entity.name,
      (entity.aliases ?? []).join(" "),
      entity.description,
      Object.values(entity.fields ?? {}).join(" "),
    ].join(" ");
    const preview = hitFor(text, needle, query);
    if (preview !== null) hits.push({ itemId: entity.id, type: entity.type, title: entity.name, preview });
  }
  return hits;
}
