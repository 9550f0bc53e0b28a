// What the model is told about a chapter before an assistant task: the
// chapter's text (unless the writer withholds it), its synopsis, the
// synopses of the chapters before it within a character budget, the story
// bible's cards that the chapter touches, and the book's planning texts.
// Pure and built on demand, never on a keystroke.
import type { BinderItem, DocumentRecord, StoryEntity } from "./records";
import { buildBinderTree } from "./binderTree";
import { storedTextWithoutTags } from "./storedText";

export const PRIVACY_PLACEHOLDER = "(正文内容由于隐私设置已被作者隐藏，AI 仅知晓概要和大纲)";
export const DEFAULT_TOKEN_BUDGET = 8000;

export interface AiContext {
  currentDocument: string;
  selectedText: string;
  currentSynopsis: string;
  previousSummaries: string;
  relatedCharacters: StoryEntity[];
  relatedLocations: StoryEntity[];
  relatedTerms: StoryEntity[];
  userInstruction: string;
  tokenBudget: number;
  globalOutline?: string;
  worldRules?: string;
  mainPlotline?: string;
}

export interface AiContextInput {
  item: BinderItem;
  /** The chapter's stored text; absent when it has no document. */
  content: string | undefined;
  selectedText: string;
  entities: StoryEntity[];
  binder: BinderItem[];
  allowSendBody: boolean;
  tokenBudget?: number;
  globalOutline?: string;
  worldRules?: string;
  mainPlotline?: string;
}

function sceneLinks(metadataJson: string): { pov?: unknown; location?: unknown } {
  try {
    const parsed: unknown = JSON.parse(metadataJson);
    if (parsed !== null && typeof parsed === "object") {
      const meta = parsed as Record<string, unknown>;
      return { pov: meta.povCharacter, location: meta.location };
    }
  } catch {
    // unreadable metadata only loses the two links
  }
  return {};
}

export function entityNames(entity: StoryEntity): string[] {
  const aliases = Array.isArray(entity.aliases) ? entity.aliases : [];
  return [entity.name, ...aliases].map((n) => (typeof n === "string" ? n.trim() : "")).filter((n) => n !== "");
}

/**
 * Chapters and scenes in reading order: the outline as the sidebar shows it.
 * Sort orders are numbered per parent, so sorting them across the whole book
 * would interleave the units.
 */
export function chaptersInReadingOrder(binder: BinderItem[]): BinderItem[] {
  return buildBinderTree(binder).filter((item) => item.type === "chapter" || item.type === "scene");
}

const summaryLine = (item: BinderItem) => "📖 《" + item.title + "》：" + (item.synopsis || "暂无大纲概要");
const trimNote = (kept: number) => "*(前情提要已基于 Token 预算做了自动裁剪，仅保留了最近 " + kept + " 章)*";

/**
 * The earlier chapters' summaries within the limit: the oldest dropped first,
 * down to the newest alone. `fixed` is what the rest of the context already
 * takes. The document itself is never cut.
 */
export function fitSummaries(lines: string[], fixed: number, limit: number): string {
  const whole = lines.join("\n");
  if (lines.length < 2 || fixed + whole.length <= limit) return whole;
  // Lengths of the kept tails, from the end, so each candidate costs O(1).
  let tailLength = whole.length;
  for (let drop = 1; drop < lines.length; drop++) {
    tailLength -= lines[drop - 1].length + 1;
    const kept = lines.length - drop;
    const noteLength = 1 + trimNote(kept).length;
    if (fixed + tailLength + noteLength <= limit) return lines.slice(drop).join("\n") + "\n" + trimNote(kept);
  }
  return lines[lines.length - 1] + "\n" + trimNote(1);
}

export function buildAiContext(input: AiContextInput): AiContext {
  const budget = input.tokenBudget ?? DEFAULT_TOKEN_BUDGET;
  const body = storedTextWithoutTags(input.content);
  const currentDocument = input.allowSendBody ? body : PRIVACY_PLACEHOLDER;
  const synopsis = input.item.synopsis ?? "";
  const { pov, location } = sceneLinks(input.item.metadataJson ?? "");

  const relevance = [body, synopsis, input.globalOutline ?? "", input.mainPlotline ?? "", "", input.selectedText].join("\n");
  const relatedCharacters: StoryEntity[] = [];
  const relatedLocations: StoryEntity[] = [];
  const relatedTerms: StoryEntity[] = [];
  for (const entity of input.entities) {
    const related =
      (pov !== undefined && entity.id === pov) ||
      (location !== undefined && entity.id === location) ||
      entityNames(entity).some((name) => relevance.includes(name));
    if (!related) continue;
    if (entity.type === "character") relatedCharacters.push(entity);
    else if (entity.type === "location") relatedLocations.push(entity);
    else if (entity.type === "term" || entity.type === "organization") relatedTerms.push(entity);
  }

  const chapters = chaptersInReadingOrder(input.binder);
  const position = chapters.findIndex((c) => c.id === input.item.id);
  const lines = position > 0 ? chapters.slice(0, position).map(summaryLine) : [];
  const limit = Math.floor(budget * 1.5);
  const fixed = currentDocument.length + input.selectedText.length + synopsis.length;

  return {
    currentDocument,
    selectedText: input.selectedText,
    currentSynopsis: synopsis || "暂无概要",
    previousSummaries: fitSummaries(lines, fixed, limit),
    relatedCharacters,
    relatedLocations,
    relatedTerms,
    userInstruction: "",
    tokenBudget: budget,
    globalOutline: input.globalOutline,
    worldRules: input.worldRules,
    mainPlotline: input.mainPlotline,
  };
}

/** The stored text of a chapter's document. */
export function chapterContent(documents: DocumentRecord[], itemId: string): string | undefined {
  return documents.find((d) => d.binderItemId === itemId)?.content;
}
