// Where the manuscript refers to a story entity: mentions of its names in
// the text and the entity tags that link to it, per chapter; and the
// chapters that still use an old name after a rename.
//
// The plain text of a chapter is its stored text with every tag removed and
// the writer's escaped characters decoded, so a "<" the writer typed (stored
// as "&lt;") is text, not the start of a tag.
import { entityAliases } from "./entityFields";
import type { BinderItem, DocumentRecord, StoryEntity } from "./records";
import { decodeAttributeValue, storedTextWithoutTags } from "./storedText";

export interface ReferenceOccurrence {
  /** The binder item of the chapter. */
  id: string;
  title: string;
  textCount: number;
  taggedCount: number;
  status: string;
}

export interface ReferenceSummary {
  totalMentions: number;
  totalTagged: number;
  occurrences: ReferenceOccurrence[];
}

export interface RenameImpactChapter {
  id: string;
  title: string;
}

/** Non-overlapping, literal, case-sensitive occurrences of `name` in `text`; 0 for an empty name. */
export function countOccurrences(text: string, name: string): number {
  if (name === "") return 0;
  let count = 0;
  for (let at = text.indexOf(name); at !== -1; at = text.indexOf(name, at + name.length)) count++;
  return count;
}

// The opening entity tag and its id attribute, in double or single quotes.
const ENTITY_TAG = /<entity(?=[\s>/])[^>]*>/gi;
const ID_ATTRIBUTE = /\sid\s*=\s*(?:"([^"]*)"|'([^']*)')/i;

/** How many entity tags in the stored text link to `entityId`. */
export function countEntityTags(stored: string, entityId: string): number {
  if (!stored.includes("<")) return 0;
  let count = 0;
  for (const [tag] of stored.matchAll(ENTITY_TAG)) {
    const id = ID_ATTRIBUTE.exec(tag);
    if (id && decodeAttributeValue(id[1] ?? id[2]) === entityId) count++;
  }
  return count;
}

/** The names the text is searched for: the name, then the aliases, trimmed, empty ones left out. */
export function entityNames(entity: Pick<StoryEntity, "name" | "aliases">): string[] {
  const name = typeof entity.name === "string" ? entity.name : "";
  return [name, ...entityAliases(entity)].map((n) => n.trim()).filter((n) => n !== "");
}

const EMPTY_SUMMARY: ReferenceSummary = { totalMentions: 0, totalTagged: 0, occurrences: [] };

/**
 * Counts references chapter by chapter and keeps what it counted: each
 * document's plain text (by its stored text), and each document's counts
 * (by its stored text, the entity id and its names). A summary asked again
 * after an edit that changed none of these (a description, a field, another
 * entity) costs one lookup per document.
 */
export class ReferenceCounter {
  private readonly plain = new Map<string, { stored: string; text: string }>();
  private readonly counts = new Map<string, { stored: string; key: string; textCount: number; taggedCount: number }>();
  private readonly strip: (stored: string) => string;

  constructor(strip: (stored: string) => string = storedTextWithoutTags) {
    this.strip = strip;
  }

  /** The document's plain text, stripped only when its stored text changed. */
  plainText(doc: DocumentRecord): string {
    const known = this.plain.get(doc.id);
    if (known && known.stored === doc.content) return known.text;
    const text = this.strip(doc.content);
    this.plain.set(doc.id, { stored: doc.content, text });
    return text;
  }

  summary(
    entity: Pick<StoryEntity, "id" | "name" | "aliases">,
    documents: readonly DocumentRecord[],
    binder: readonly BinderItem[],
  ): ReferenceSummary {
    const names = entityNames(entity);
    if (names.length === 0) return EMPTY_SUMMARY;
    const key = entity.id + "\u0000" + names.join("\u0000");
    const items = new Map(binder.map((item) => [item.id, item]));
    const occurrences: ReferenceOccurrence[] = [];
    let totalMentions = 0;
    let totalTagged = 0;
    for (const doc of documents) {
      if (typeof doc.content !== "string" || doc.content === "") continue;
      const { textCount, taggedCount } = this.countsOf(doc, entity.id, names, key);
      if (textCount === 0 && taggedCount === 0) continue;
      const item = items.get(doc.binderItemId);
      if (!item) continue;
      occurrences.push({
        id: item.id,
        title: item.title || "无标题章节",
        textCount,
        taggedCount,
        status: item.status || "draft",
      });
      totalMentions += textCount;
      totalTagged += taggedCount;
    }
    return { totalMentions, totalTagged, occurrences };
  }

  /** The chapters whose plain text contains `oldName` (trimmed; a blank name finds nothing). */
  renameImpact(oldName: string, documents: readonly DocumentRecord[], binder: readonly BinderItem[]): RenameImpactChapter[] {
    const name = oldName.trim();
    if (name === "") return [];
    const items = new Map(binder.map((item) => [item.id, item]));
    const chapters: RenameImpactChapter[] = [];
    for (const doc of documents) {
      if (typeof doc.content !== "string" || !this.plainText(doc).includes(name)) continue;
      chapters.push({ id: doc.binderItemId, title: items.get(doc.binderItemId)?.title ?? "未命名章节" });
    }
    return chapters;
  }

  /** Forgets documents no longer listed. */
  forgetOthers(documents: readonly DocumentRecord[]): void {
    if (this.plain.size <= documents.length && this.counts.size <= documents.length) return;
    const listed = new Set(documents.map((doc) => doc.id));
    for (const id of this.plain.keys()) if (!listed.has(id)) this.plain.delete(id);
    for (const id of this.counts.keys()) if (!listed.has(id)) this.counts.delete(id);
  }

  private countsOf(doc: DocumentRecord, entityId: string, names: readonly string[], key: string) {
    const known = this.counts.get(doc.id);
    if (known && known.stored === doc.content && known.key === key) return known;
    const text = this.plainText(doc);
    const textCount = names.reduce((sum, name) => sum + countOccurrences(text, name), 0);
    const taggedCount = countEntityTags(doc.content, entityId);
    const entry = { stored: doc.content, key, textCount, taggedCount };
    this.counts.set(doc.id, entry);
    return entry;
  }
}
