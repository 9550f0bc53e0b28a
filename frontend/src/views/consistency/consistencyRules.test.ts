import { describe, expect, it } from "vitest";
import type { BinderItem, DocumentRecord, SceneMetadata, StoryEntity } from "../../model/records";
import { localConsistencyCheck } from "./consistencyRules";
import { soundAlike } from "./homophones";
import { editDistance } from "./storyTime";

const T0 = "2026-01-01T00:00:00.000Z";

function chapter(id: string, sortOrder: number, meta: SceneMetadata = {}, title = id): BinderItem {
  return {
    id, parentId: null, type: "chapter", title, synopsis: "", status: "draft", targetWordCount: 0, sortOrder,
    projectId: "p", includeInCompile: true, metadataJson: JSON.stringify(meta), createdAt: T0, updatedAt: T0,
  };
}

function entity(id: string, type: StoryEntity["type"], name: string, fields: Record<string, string> = {}, aliases: string[] = []): StoryEntity {
  return { id, type, name, aliases, description: "", fields, projectId: "p", createdAt: T0, updatedAt: T0 };
}

const doc = (itemId: string, content: string): DocumentRecord => ({
  id: "d-" + itemId, binderItemId: itemId, content, storagePath: "", format: "markdown", contentHash: "", updatedAt: T0,
});

const linZhao = entity("lin", "character", "林昭", { forbiddenSpellings: "林朝，林招 | 小昭" }, ["阿昭"]);
const fogCity = entity("fog", "location", "雾城", { region: "北境" });

interface Case {
  name: string;
  text: string;
  entities?: StoryEntity[];
  /** Earlier chapters first; the checked chapter is the last. */
  chapters?: [BinderItem, string][];
  meta?: SceneMetadata;
  /** Each found issue as "type severity quote". */
  found: string[];
}

const run = (c: Case) => {
  const earlier = c.chapters ?? [];
  const current = chapter("now", earlier.length + 1, c.meta, "本章");
  const binder = [...earlier.map(([item]) => item), current];
  const documents = earlier.map(([item, text]) => doc(item.id, text));
  return localConsistencyCheck(current, c.text, c.entities ?? [linZhao, fogCity], binder, documents);
};

const cases: Case[] = [
  { name: "white space only finds nothing", text: "<p>  </p>", found: [] },
  // A forbidden spelling one character from the name is also a near miss, found by the later rule.
  { name: "a forbidden spelling", text: "<p>林招走进了雾城。</p>", found: ["general error 林招", "character warning 林招"] },
  {
    name: "every forbidden piece once, in the order of its list",
    text: "林朝和小昭",
    entities: [entity("lin", "character", "林昭", { forbiddenSpellings: "小昭；林朝\t小林" })],
    // 朝 can be read zhao, as 昭 is; 小 sounds nothing like 林.
    found: ["general error 小昭", "general error 林朝", "character warning 林朝"],
  },
  { name: "the right spelling alone", text: "<p>林昭走进了雾城。</p>", found: [] },
  { name: "a near-miss name, once however often it occurs", text: "林照说话。林照又说。林照走了。", found: ["character warning 林照"] },
  { name: "a near-miss location", text: "务城下雨。", found: ["location warning 务城"] },
  {
    name: "a window that is another entity's alias is not a near miss",
    text: "林晓来了。",
    entities: [linZhao, entity("x", "character", "周晓", {}, ["林晓"])],
    found: [],
  },
  {
    name: "one-character aliases, five-character names and names without CJK take no part",
    text: "星辰大海洋 Lion 甲",
    entities: [entity("a", "term", "星辰大海阔"), entity("b", "term", "Lino"), entity("c", "term", "乙", {}, ["乙"])],
    found: [],
  },
  { name: "a window across punctuation is not a near miss", text: "林，昭", found: [] },
  {
    name: "a point of view far from the scene",
    text: "他到了。",
    entities: [entity("lin", "character", "林昭", { region: "南疆" }), fogCity],
    meta: { povCharacter: "lin", location: "fog" },
    found: ["location info POV: 林昭 / 地点: 雾城"],
  },
  {
    name: "a point of view in the scene's region",
    text: "他到了。",
    entities: [entity("lin", "character", "林昭", { region: "北境雪原" }), fogCity],
    meta: { povCharacter: "lin", location: "fog" },
    found: [],
  },
  {
    name: "story time running backwards, reported once against the nearest later chapter",
    text: "清晨。",
    meta: { time: "第二天" },
    chapters: [[chapter("c1", 1, { time: "第三天" }), "一"], [chapter("c2", 2, { time: "第五天" }), "二"], [chapter("c3", 3, {}), "三"]],
    found: ["timeline warning 前章: 第五天 -> 本章: 第二天"],
  },
  {
    name: "earlier chapters out of order among themselves, this one later than both",
    text: "清晨。",
    meta: { time: "第九天" },
    chapters: [[chapter("c1", 1, { time: "第五天" }), "一"], [chapter("c2", 2, { time: "第三天" }), "二"]],
    found: [],
  },
  {
    name: "the same day earlier in the day",
    text: "天亮。",
    meta: { time: "第二天清晨" },
    chapters: [[chapter("c1", 1, { time: "第二天黄昏" }), "一"]],
    found: ["timeline warning 前章: 第二天黄昏 -> 本章: 第二天清晨"],
  },
  {
    name: "a hook two chapters back that nothing takes up",
    text: "平静的一天。",
    chapters: [[chapter("c1", 1, { chapterHook: "神秘的铜钥匙，消失了" }), "一"], [chapter("c2", 2), "二"]],
    found: ["foreshadowing warning 伏笔: 神秘的铜钥匙，消失了"],
  },
  {
    name: "a hook settled in a later chapter",
    text: "平静的一天。",
    chapters: [[chapter("c1", 1, { chapterHook: "神秘的铜钥匙，消失了" }), "一"], [chapter("c2", 2), "<p>他想起消失了的东西</p>"]],
    found: [],
  },
  {
    name: "a hook settled in this chapter",
    text: "神秘的铜钥匙在抽屉里。",
    chapters: [[chapter("c1", 1, { chapterHook: "神秘的铜钥匙，消失了" }), "一"], [chapter("c2", 2), "二"]],
    found: [],
  },
  {
    name: "a hook in the chapter just before is never reported",
    text: "平静的一天。",
    chapters: [[chapter("c1", 1, { chapterHook: "神秘的铜钥匙，消失了" }), "一"]],
    found: [],
  },
  {
    name: "dialogue without the point of view's catchphrase",
    text: "“走吧”“快点”‘好的’",
    entities: [entity("lin", "character", "林昭", { catchphrase: "天意如此" })],
    meta: { povCharacter: "lin" },
    found: ["style info 金句设定: 天意如此"],
  },
  {
    name: "dialogue with the catchphrase once",
    text: "“走吧”“天意如此”‘好的’",
    entities: [entity("lin", "character", "林昭", { catchphrase: "天意如此" })],
    meta: { povCharacter: "lin" },
    found: [],
  },
  {
    name: "fewer than three quotes",
    text: "“走吧”“快点”",
    entities: [entity("lin", "character", "林昭", { verbalTic: "天意如此" })],
    meta: { povCharacter: "lin" },
    found: [],
  },
];

describe("localConsistencyCheck", () => {
  it.each(cases)("$name", (c) => {
    const issues = run(c);
    expect(issues.map((i) => `${i.type} ${i.severity} ${i.quote}`)).toEqual(c.found);
    for (const issue of issues) {
      expect(issue).toMatchObject({ binderItemId: "now", status: "active" });
    }
  });

  it("writes the messages and ids the panel shows", () => {
    const [forbid] = run({ name: "", text: "林招", found: [] });
    expect(forbid.id).toMatch(/^local-forbid-lin-[0-9a-f-]{36}$/);
    expect(forbid.message).toBe("检测到使用了设定中禁止的称谓或笔误：正文出现「林招」，设定标准拼写应为：「林昭」。");
    const [typo] = run({ name: "", text: "林照", found: [] });
    expect(typo.message).toBe("疑似称谓或设定名称笔误：正文出现「林照」，可能指故事设定中的「林昭」（角色），请核查是否为错别字。");
    const [back] = run({
      name: "", text: "甲", meta: { time: "第一天" }, chapters: [[chapter("c1", 1, { time: "第二天" }, "序章"), "一"]], found: [],
    });
    expect(back.id).toMatch(/^local-timeline-c1-/);
    expect(back.message).toBe("时间线流向逆序异常：前一章节《序章》时间为「第二天」，但本章时间被设定为「第一天」，在物理叙事逻辑上出现了时间倒流！");
  });

  it("reads the writer's text: escaped characters decoded, tags removed", () => {
    expect(run({ name: "", text: "<p>林<strong>招</strong>&amp;</p>", found: [] }).map((i) => i.quote)).toEqual(["林招", "林招"]);
    expect(run({ name: "", text: "<p>林&#x62DB;</p>", found: [] }).map((i) => i.quote)).toEqual(["林招", "林招"]);
  });
});

describe("near misses are slips of the input method", () => {
  const linZhaoShenMo = [entity("lz", "character", "林照"), entity("sm", "character", "沈默")];
  const typos = (text: string) =>
    localConsistencyCheck(chapter("now", 1), text, linZhaoShenMo, [chapter("now", 1)], []).map((i) => i.quote);

  it.each([
    // Words that share a character with a name but sound different are prose, not typos.
    { text: "林中传来脚步声，沈家的人来了。他默默关照着身后的林子…", found: [] },
    { text: "林招走了。", found: ["林招"] },
    { text: "临照走了。", found: ["临照"] },
    { text: "沈墨来了。", found: ["沈墨"] },
    { text: "审默来了。", found: ["审默"] },
    // 沈 is a polyphone (shen, chen): a character matches by any of its readings.
    { text: "他沉默了。", found: ["沉默"] },
    { text: "林招和沈墨，林招又来。", found: ["林招", "沈墨"] },
  ])("$text", ({ text, found }) => {
    expect(typos(text)).toEqual(found);
  });

  it.each([
    ["招", "照", true],
    ["墨", "默", true],
    ["沉", "沈", true],
    ["航", "行", true],
    ["中", "照", false],
    ["家", "默", false],
    ["a", "a", false],
    ["，", "，", false],
  ])("%s sounds like %s: %s", (a, b, alike) => {
    expect(soundAlike(a, b)).toBe(alike);
  });
});

describe("near-miss search", () => {
  // The literal reading: every window of every name compared by edit
  // distance, the differing character sounding like the name's.
  function naive(body: string, entities: StoryEntity[]): string[] {
    const known = new Set(entities.flatMap((e) => [e.name, ...e.aliases]));
    const out: string[] = [];
    for (const e of entities) {
      for (const name of [e.name, ...e.aliases]) {
        if (name.length < 2 || name.length > 4 || !/[\u4e00-\u9fa5]/.test(name)) continue;
        const seen = new Set<string>();
        for (let i = 0; i + name.length <= body.length; i++) {
          const w = body.slice(i, i + name.length);
          if (w === name || known.has(w) || /[，。！？；：”“‘’（）\s]/.test(w) || seen.has(w)) continue;
          if (editDistance(w, name) !== 1) continue;
          const at = [...name].findIndex((c, k) => w[k] !== c);
          if (!soundAlike(w[at], name[at])) continue;
          seen.add(w);
          out.push(`${e.id} ${w}`);
        }
      }
    }
    return out;
  }

  it("finds what comparing every window with every name finds, in the same order", () => {
    // Each name character with a homophone beside it (临 林, 招 昭, 务 雾, 乘 城, 舟 周, 小 晓).
    const alphabet = "林昭雾城周晓，。 阿临招务乘舟小";
    let state = 11;
    const pick = () => {
      state = (state * 1103515245 + 12345) & 0x7fffffff;
      return alphabet[(state >> 8) % alphabet.length];
    };
    const entities = [
      entity("a", "character", "林昭", {}, ["阿昭"]),
      entity("b", "location", "雾城"),
      entity("c", "character", "周晓林", {}, ["晓林昭雾"]),
    ];
    let total = 0;
    for (let round = 0; round < 20; round++) {
      const body = Array.from({ length: 300 }, pick).join("");
      const fast = localConsistencyCheck(chapter("now", 1), body, entities, [chapter("now", 1)], [])
        .filter((i) => i.id.startsWith("local-typo-"))
        .map((i) => `${i.id.split("-")[2]} ${i.quote}`);
      expect(fast).toEqual(naive(body, entities));
      total += fast.length;
    }
    expect(total).toBeGreaterThan(20);
  });
});

describe("chapter order", () => {
  it("follows the outline's reading order, not sort orders compared across units", () => {
    const unit = (id: string, sortOrder: number): BinderItem => ({ ...chapter(id, sortOrder), type: "volume" });
    const inUnit = (item: BinderItem, parentId: string): BinderItem => ({ ...item, parentId });
    const binder = [
      unit("u1", 1),
      inUnit(chapter("a1", 1, {}, "甲一"), "u1"),
      inUnit(chapter("a2", 2, { time: "第五天" }, "甲二"), "u1"),
      unit("u2", 2),
      inUnit(chapter("b1", 1, { time: "第二天" }, "乙一"), "u2"),
    ];
    const issues = localConsistencyCheck(binder[4], "正文。", [], binder, []);
    expect(issues.map((i) => i.quote)).toEqual(["前章: 第五天 -> 本章: 第二天"]);
  });
});
