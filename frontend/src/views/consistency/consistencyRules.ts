// The six local rules that compare a chapter with the story bible, and the
// issue record they share with the AI review. Pure: the chapter, the bible
// and the outline in, new issues out, in rule order.
import { chaptersInReadingOrder } from "../../model/aiContext";
import type { BinderItem, DocumentRecord, StoryEntity } from "../../model/records";
import { newId, nowIso } from "../../model/records";
import { writerText } from "../../model/writerText";
import { readings, soundAlike } from "./homophones";
import { hasCjk, parseStoryTime } from "./storyTime";

export type IssueStatus = "active" | "resolved" | "ignored" | "snoozed";

export interface ConsistencyIssue {
  id: string;
  type: string;
  severity: string;
  message: string;
  quote?: string;
  binderItemId: string;
  status: IssueStatus;
  createdAt: string;
}

type Meta = Record<string, unknown>;

function metadataOf(item: BinderItem): Meta | null {
  try {
    const parsed: unknown = JSON.parse(item.metadataJson);
    return parsed !== null && typeof parsed === "object" && !Array.isArray(parsed) ? (parsed as Meta) : null;
  } catch {
    return null;
  }
}

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const field = (entity: StoryEntity, name: string): string => text(entity.fields?.[name]);
const namesOf = (entity: StoryEntity): string[] =>
  [entity.name, ...(Array.isArray(entity.aliases) ? entity.aliases : [])].filter((n): n is string => typeof n === "string");

type NewIssue = Omit<ConsistencyIssue, "binderItemId" | "status" | "createdAt">;

export function localConsistencyCheck(
  chapter: BinderItem,
  content: string,
  entities: readonly StoryEntity[],
  binder: BinderItem[],
  documents: readonly DocumentRecord[],
): ConsistencyIssue[] {
  const body = writerText(content);
  if (!body.trim()) return [];
  const meta = metadataOf(chapter) ?? {};
  const byId = new Map(entities.map((entity) => [entity.id, entity]));
  const order = chaptersInReadingOrder(binder);
  const position = order.findIndex((item) => item.id === chapter.id);
  const found: NewIssue[] = [
    ...forbiddenSpellings(body, entities),
    ...nearMissNames(body, entities),
    ...povFarFromScene(meta, byId),
    ...(position > 0 ? storyTimeBackwards(meta, order.slice(0, position)) : []),
    ...(position > 0 ? forgottenHooks(order, position, body, documents) : []),
    ...catchphraseMissing(body, meta, byId),
  ];
  const createdAt = nowIso();
  return found.map((issue) => ({ ...issue, binderItemId: chapter.id, status: "active", createdAt }));
}

/**
 * Readies the near-miss rule's pinyin lookup (its dictionary is built when
 * this module first runs, and its first lookup sets up the rest), so the
 * writer's first check does not pay for it.
 */
export function warmUpRules(): void {
  readings("林");
}

function forbiddenSpellings(body: string, entities: readonly StoryEntity[]): NewIssue[] {
  const issues: NewIssue[] = [];
  for (const entity of entities) {
    const pieces = field(entity, "forbiddenSpellings")
      .split(/[,，|;；\s]+/)
      .map((piece) => piece.trim())
      .filter(Boolean);
    for (const piece of pieces) {
      if (!body.includes(piece)) continue;
      issues.push({
        id: "local-forbid-" + entity.id + "-" + newId(),
        type: "general",
        severity: "error",
        message: "检测到使用了设定中禁止的称谓或笔误：正文出现「" + piece + "」，设定标准拼写应为：「" + entity.name + "」。",
        quote: piece,
      });
    }
  }
  return issues;
}

const BREAKS_NAME = /[，。！？；：”“‘’（）\s]/;

/**
 * Windows of the text one character away from a name of 2 to 4 characters,
 * where the differing character sounds like the name's (same pinyin, tones
 * ignored): the slip an input method makes. Most Chinese names have two
 * characters, so without the sound test every word that shares one
 * character with a name (林中, 默默 for 林照, 沈默) would be reported.
 * A window has the name's length, so distance 1 means exactly one position
 * differs. Instead of comparing every window with every name (seconds on a
 * long chapter with a large bible), each name is indexed under its forms
 * with one position blanked, and each window looks up its own such forms.
 */
function nearMissNames(body: string, entities: readonly StoryEntity[]): NewIssue[] {
  const known = new Set<string>();
  for (const entity of entities) for (const name of namesOf(entity)) known.add(name);

  interface Target {
    entity: StoryEntity;
    name: string;
    hits: string[];
    reported: Set<string>;
  }
  const targets: Target[] = [];
  const index = new Map<number, Target[]>();
  const lengths = new Set<number>();
  for (const entity of entities) {
    for (const name of namesOf(entity)) {
      if (name.length < 2 || name.length > 4 || !hasCjk(name)) continue;
      const target: Target = { entity, name, hits: [], reported: new Set() };
      targets.push(target);
      lengths.add(name.length);
      for (let k = 0; k < name.length; k++) {
        const key = blankedKey(name, 0, name.length, k);
        const list = index.get(key);
        if (list) list.push(target);
        else index.set(key, [target]);
      }
    }
  }
  // Where the next character that no name may hold stands, from each position.
  const nextBreak = new Uint32Array(body.length + 1);
  nextBreak[body.length] = body.length;
  for (let i = body.length - 1; i >= 0; i--) nextBreak[i] = BREAKS_NAME.test(body[i]) ? i : nextBreak[i + 1];

  for (let start = 0; start < body.length; start++) {
    for (const length of lengths) {
      if (start + length > nextBreak[start]) continue;
      for (let k = 0; k < length; k++) {
        const list = index.get(blankedKey(body, start, length, k));
        if (!list) continue;
        const window = body.slice(start, start + length);
        if (known.has(window)) break;
        for (const target of list) {
          if (target.name === window || target.reported.has(window)) continue;
          if (!soundAlike(window[k], target.name[k])) continue;
          target.reported.add(window);
          target.hits.push(window);
        }
      }
    }
  }
  return targets.flatMap(({ entity, name, hits }) =>
    hits.map((window) => ({
      id: "local-typo-" + entity.id + "-" + newId(),
      type: entity.type === "character" ? "character" : entity.type === "location" ? "location" : "general",
      severity: "warning",
      message:
        "疑似称谓或设定名称笔误：正文出现「" + window + "」，可能指故事设定中的「" + name + "」（" +
        (entity.type === "character" ? "角色" : "设定") + "），请核查是否为错别字。",
      quote: window,
    })),
  );
}

/**
 * A number standing for `length` units of `text` from `start` with the unit
 * at `blank` left out: the length, the blank's place and the other (at most
 * three) 16-bit units, 52 bits in all, exact in a double.
 */
function blankedKey(text: string, start: number, length: number, blank: number): number {
  let key = length * 4 + blank;
  for (let k = 0; k < length; k++) {
    if (k !== blank) key = key * 65536 + text.charCodeAt(start + k);
  }
  // Shorter names fill the missing units with zeros, so lengths never collide.
  for (let k = length; k < 4; k++) key *= 65536;
  return key;
}

function povFarFromScene(meta: Meta, byId: Map<string, StoryEntity>): NewIssue[] {
  const pov = byId.get(text(meta.povCharacter));
  const place = byId.get(text(meta.location));
  if (!pov || !place) return [];
  const povRegion = field(pov, "region") || field(pov, "notes");
  const placeRegion = field(place, "region") || place.name;
  if (!povRegion || !placeRegion || povRegion.includes(placeRegion) || placeRegion.includes(povRegion)) return [];
  return [
    {
      id: "local-footprint-" + pov.id + "-" + place.id + "-" + newId(),
      type: "location",
      severity: "info",
      message:
        "视角人设与发生地点足迹提示：当前章节 POV 视角角色「" + pov.name + "」设定活动归属地为「" + povRegion +
        "」，但本幕场景设定在「" + place.name + " (" + placeRegion + ")」。请确保剧情中已铺垫其移动/旅行路线。",
      quote: "POV: " + pov.name + " / 地点: " + place.name,
    },
  ];
}

function storyTimeBackwards(meta: Meta, earlier: BinderItem[]): NewIssue[] {
  const thisTime = text(meta.time);
  const now = parseStoryTime(thisTime);
  if (!now) return [];
  for (let k = earlier.length - 1; k >= 0; k--) {
    const before = earlier[k];
    const beforeTime = text(metadataOf(before)?.time);
    const then = parseStoryTime(beforeTime);
    if (!then) continue;
    if (now.day < then.day || (now.day === then.day && now.timeOfDay < then.timeOfDay)) {
      return [
        {
          id: "local-timeline-" + before.id + "-" + newId(),
          type: "timeline",
          severity: "warning",
          message:
            "时间线流向逆序异常：前一章节《" + before.title + "》时间为「" + beforeTime + "」，但本章时间被设定为「" +
            thisTime + "」，在物理叙事逻辑上出现了时间倒流！",
          quote: "前章: " + beforeTime + " -> 本章: " + thisTime,
        },
      ];
    }
  }
  return [];
}

function forgottenHooks(
  order: BinderItem[],
  position: number,
  body: string,
  documents: readonly DocumentRecord[],
): NewIssue[] {
  const issues: NewIssue[] = [];
  const textOf = new Map<number, string>();
  const chapterText = (at: number) => {
    if (at === position) return body;
    let known = textOf.get(at);
    if (known === undefined) {
      known = writerText(documents.find((doc) => doc.binderItemId === order[at].id)?.content);
      textOf.set(at, known);
    }
    return known;
  };
  // The chapter just before this one is never reported: its hook may still
  // be taken up in this one or the next.
  for (let at = Math.max(0, position - 5); at <= position - 2; at++) {
    const hookChapter = order[at];
    const hook = text(metadataOf(hookChapter)?.chapterHook).trim();
    if (hook.length < 4) continue;
    const keywords = hook.split(/[，。！？、\s]+/).filter((piece) => piece.length >= 2 && hasCjk(piece));
    if (keywords.length === 0) continue;
    let settled = false;
    for (let later = at + 1; later <= position && !settled; later++) {
      const laterText = chapterText(later);
      settled = keywords.some((word) => laterText.includes(word));
    }
    if (settled) continue;
    issues.push({
      id: "local-foreshadow-" + hookChapter.id + "-" + newId(),
      type: "foreshadowing",
      severity: "warning",
      message:
        "前情伏笔遗忘警报：您在第《" + hookChapter.title + "》章中埋下了伏笔钩子「" + hook +
        "」，但接下来的后续章节正文中，均未提及或收回此伏笔关键字（" + keywords.join("、") + "）。",
      quote: "伏笔: " + hook,
    });
  }
  return issues;
}

function catchphraseMissing(body: string, meta: Meta, byId: Map<string, StoryEntity>): NewIssue[] {
  const pov = byId.get(text(meta.povCharacter));
  if (!pov) return [];
  const catchphrase = field(pov, "catchphrase") || field(pov, "verbalTic");
  if (catchphrase.trim().length < 2) return [];
  const quotes = body.match(/[“‘][^”’\s]+[”’]/g) ?? [];
  if (quotes.length < 3 || quotes.some((quote) => quote.includes(catchphrase))) return [];
  return [
    {
      id: "local-style-" + pov.id + "-" + newId(),
      type: "style",
      severity: "info",
      message:
        "说话腔调与金句提示：POV 视角角色「" + pov.name + "」在本章有多次对白，但发言均未包含其经典的口头禅/金句「" +
        catchphrase + "」。请确认对白风格是否漂移。",
      quote: "金句设定: " + catchphrase,
    },
  ];
}

