// Which binder items a book export takes, and the compiled text made of them.
import { beginsWithChapterHeading } from "../../model/chapterHeading";
import type { BinderItem, DocumentRecord } from "../../model/records";
import { plainTextForExport } from "../../model/storedText";
import { fixPunctuation, formatParagraphs, type BlankLinesRule } from "./textTools";

export type HeadingStyle = "num_title" | "just_title" | "markdown";

export interface ExportFilters {
  excludeNotes: boolean;
  onlyIncluded: boolean;
  onlyDone: boolean;
}

export interface LayoutOptions {
  paragraphIndent: boolean;
  blankLinesRule: BlankLinesRule;
  autoFixPunct: boolean;
  headingStyle: HeadingStyle;
}

export interface ExportRange {
  mode: "all" | "range";
  start: string;
  end: string;
}

/** One item of the book with the document it exports. */
export interface ExportEntry {
  item: BinderItem;
  doc: DocumentRecord;
}

const bySortOrder = (a: BinderItem, b: BinderItem) => a.sortOrder - b.sortOrder;

/**
 * Chapters, scenes and notes depth first from the top-level items, children
 * in ascending sort order. Items the walk from the top never reaches (their
 * parent is missing, or they sit on a cycle) are walked afterwards in the
 * same way, so no chapter is left out of a book.
 */
export function binderWalk(binder: BinderItem[]): BinderItem[] {
  const children = new Map<string | null, BinderItem[]>();
  for (const item of binder) {
    const list = children.get(item.parentId) ?? [];
    list.push(item);
    children.set(item.parentId, list);
  }
  for (const list of children.values()) list.sort(bySortOrder);

  const seen = new Set<string>();
  const out: BinderItem[] = [];
  const walk = (root: BinderItem) => {
    const stack = [root];
    while (stack.length > 0) {
      const item = stack.pop()!;
      if (seen.has(item.id)) continue;
      seen.add(item.id);
      if (item.type !== "volume") out.push(item);
      const kids = children.get(item.id) ?? [];
      for (let i = kids.length - 1; i >= 0; i--) stack.push(kids[i]);
    }
  };
  for (const top of children.get(null) ?? []) walk(top);
  for (const item of [...binder].sort(bySortOrder)) walk(item);
  return out;
}

export function eligibleEntries(
  binder: BinderItem[],
  documents: DocumentRecord[],
  filters: ExportFilters,
): ExportEntry[] {
  const docs = new Map(documents.map((d) => [d.binderItemId, d]));
  const out: ExportEntry[] = [];
  for (const item of binderWalk(binder)) {
    const doc = docs.get(item.id);
    if (!doc) continue;
    if (item.type === "scene" && plainTextForExport(doc.content).trim() === "") continue;
    if (filters.excludeNotes && item.type === "note") continue;
    if (filters.onlyIncluded && item.includeInCompile === false) continue;
    if (filters.onlyDone && item.status !== "done") continue;
    out.push({ item, doc });
  }
  return out;
}

export function entriesInRange(eligible: ExportEntry[], range: ExportRange): ExportEntry[] {
  if (range.mode === "all") return eligible;
  const start = eligible.findIndex((e) => e.item.id === range.start);
  const end = eligible.findIndex((e) => e.item.id === range.end);
  if (start < 0 || end < 0 || start > end) return eligible;
  return eligible.slice(start, end + 1);
}

/** An item's text as exported: from the fixed-text map when it has an entry there. */
export function exportText(entry: ExportEntry, autoFix: boolean, fixed: ReadonlyMap<string, string>): string {
  const mapped = fixed.get(entry.item.id);
  if (mapped !== undefined) return mapped;
  const text = plainTextForExport(entry.doc.content);
  return autoFix ? fixPunctuation(text) : text;
}

/**
 * "第n章 " and the title; a title that already begins with a chapter heading
 * of its own (every imported book's titles do) keeps it, without a second
 * number in front.
 */
export function numberedTitle(n: number, title: string): string {
  return beginsWithChapterHeading(title) ? title : `第${n}章 ${title}`;
}

export function chapterHeading(style: HeadingStyle, n: number, title: string): string {
  if (style === "just_title") return title;
  if (style === "markdown") return "# " + numberedTitle(n, title);
  return numberedTitle(n, title);
}

export function compileBook(entries: ExportEntry[], layout: LayoutOptions, fixed: ReadonlyMap<string, string>): string {
  return entries
    .map((entry, i) => {
      const body = formatParagraphs(exportText(entry, layout.autoFixPunct, fixed), layout);
      return chapterHeading(layout.headingStyle, i + 1, entry.item.title) + "\n\n" + body;
    })
    .join(layout.blankLinesRule === "double" ? "\n\n\n\n" : "\n\n\n");
}

export const EMPTY_PREVIEW = "暂无导出的章节内容，请在左侧调整过滤或范围。";
const PREVIEW_CHARS = 1000;

export function previewText(entries: ExportEntry[], layout: LayoutOptions, fixed: ReadonlyMap<string, string>): string {
  const first = entries[0];
  if (!first) return EMPTY_PREVIEW;
  const body = formatParagraphs(exportText(first, layout.autoFixPunct, fixed), layout);
  const heading = chapterHeading(layout.headingStyle, 1, first.item.title);
  const cut = body.length > PREVIEW_CHARS ? body.slice(0, PREVIEW_CHARS) + "\n\n... (后文已略去预览) ..." : body;
  return heading + "\n\n" + cut;
}

/** The map of the one-click fix: every item of the range, fixed from its own text. */
export function fixedTextMap(entries: ExportEntry[]): Map<string, string> {
  return new Map(entries.map((e) => [e.item.id, fixPunctuation(plainTextForExport(e.doc.content))]));
}
