// The texts of the assistant's four tasks and of the character interview:
// system text, user text with the story bible's cards, the citations shown
// under a reply, the reading of a consistency reply, and the persona.
import type { AiContext } from "./aiContext";
import type { StoryEntity } from "./records";

export type AiTask = "continue" | "polish" | "check" | "consistency";

export const NO_SELECTION_TEXT = "请先在左侧手稿正文中划词选中需要润色的文字段落！";
export const CONSISTENCY_FORMAT_ERROR = "AI 返回了一致性报告，但格式解析失败。";

const OPENING =
  "你是一位拥有全书全局视野的资深联合作者兼首席大纲编辑。在判断剧情与逻辑、以及进行任何创作时，" +
  "你必须综合考量【全书主线大纲】、【全书世界观设定与底层规则】、各条支线的推进进度、【当前章节大纲】" +
  "以及【提及的设定库人物/场景/术语卡片】。你产出的内容必须与底层设定 100% 吻合，" +
  "不得出现人设崩坏、逻辑冲突或违背世界观规则的情况。";

const TASK_LINES: Record<AiTask, string> = {
  continue:
    "任务：续写当前章节段落。请根据全书大纲、世界观规则、前情摘要、本章大纲与当前正文，" +
    "给出符合本小说文风、上下文与设定的续写段落建议。输出 1 到 2 个续写桥段备选，字数约 300 字。",
  polish:
    "任务：润色作家指定的文本段落。请为选中的段落给出 2 种不同文学风格的润色版本" +
    "（例如：华丽典雅风、简洁张力风、细节白描风等），并分别简要说明修改之处。",
  check:
    "任务：进行章节诊断/体检。请专业评估本章的叙事节奏、冲突强度、信息量、结尾悬念钩子以及人物与设定的一致性，" +
    "以结构化报告输出，并给出各项评分（0-10分）与修改建议。",
  consistency: [
    "任务：进行小说章节内容的一致性设定深度校对。请将章节正文与给出的人物、地点、术语卡片及世界观规则逐一对照，找出以下四类瑕疵：",
    "1. 称谓不一致，或外貌、年龄存在明显冲突；",
    "2. 角色使用了超出其能力边界或当前等级的力量；",
    "3. 与地点、地理环境或世界的物理/宗教规则相冲突；",
    "4. 对白的语气或性格出现断崖式突变，或与角色口头禅相矛盾。",
    "",
    "【重要：只输出一个原始 JSON 数组，不要使用 Markdown 代码块，不要任何解释、问候或结束语。" +
      '数组的每个元素是一个对象：{"type": "character" | "location" | "timeline" | "style" | "general", ' +
      '"severity": "error" | "warning" | "info", "message": "用中文描述冲突内容以及与设定卡片的差异", ' +
      '"quote": "手稿中的相关原文（可选）"}】',
    "若正文无可挑剔，完全符合一致性，请直接输出：`[]`",
  ].join("\n"),
};

export function systemText(task: AiTask): string {
  return OPENING + "\n" + TASK_LINES[task];
}

const field = (entity: StoryEntity, key: string): string => {
  const value = entity.fields?.[key];
  return typeof value === "string" ? value : "";
};
const or = (value: string, fallback: string) => value || fallback;

function characterEntry(e: StoryEntity): string {
  return [
    "- **" + e.name + "** (年龄: " + or(field(e, "age"), "未知") + ", 身份定位: " + or(field(e, "role"), "未知") + "):",
    "  * 核心动机: " + or(field(e, "goal"), or(e.description, "无")),
    "  * 外貌描写: " + or(field(e, "appearance"), "无"),
    "  * 内心恐惧: " + or(field(e, "fear"), "无"),
    "  * 核心秘密: " + or(field(e, "secret"), "无"),
  ].join("\n");
}

function locationEntry(e: StoryEntity): string {
  return [
    "- **" + e.name + "** (区域: " + or(field(e, "region"), "未知") + "):",
    "  * 氛围描写: " + or(field(e, "atmosphere"), "无"),
    "  * 运行限制/物理规则: " + or(field(e, "rules"), or(e.description, "无")),
  ].join("\n");
}

function termEntry(e: StoryEntity): string {
  if (e.type === "organization") {
    return [
      "- **" + e.name + "** (组织角色: " + or(field(e, "role"), "未知") + "):",
      "  * 宗旨动机: " + or(field(e, "motivation"), "无"),
      "  * 核心机密: " + or(field(e, "secret"), or(e.description, "无")),
    ].join("\n");
  }
  return [
    "- **" + e.name + "** (术语标准写: " + or(field(e, "correctSpelling"), e.name) + "):",
    "  * 禁用错误拼写: " + or(field(e, "forbiddenSpellings"), "无"),
    "  * 详情描述: " + or(e.description, "无"),
  ].join("\n");
}

export function entityBlocks(ctx: AiContext): string {
  const block = (heading: string, list: StoryEntity[], entry: (e: StoryEntity) => string) =>
    list.length ? "\n\n" + heading + "\n" + list.map(entry).join("\n") : "";
  return (
    block("【提及的相关角色设定】:", ctx.relatedCharacters, characterEntry) +
    block("【提及的相关场景地点】:", ctx.relatedLocations, locationEntry) +
    block("【提及的术语与组织设定】:", ctx.relatedTerms, termEntry)
  );
}

export function userText(ctx: AiContext, task: AiTask, instruction: string): string {
  const synopsis = ctx.currentSynopsis + entityBlocks(ctx);
  const outline = or(ctx.globalOutline ?? "", "无");
  const rules = or(ctx.worldRules ?? "", "无");
  const plot = or(ctx.mainPlotline ?? "", "无");
  let sections: [string, string][];
  switch (task) {
    case "continue":
      sections = [
        ["【全书主线大纲】:", outline],
        ["【全书世界观规则】:", rules],
        ["【全书故事主脉络】:", plot],
        ["【前情摘要】:", or(ctx.previousSummaries, "无前情提要（本书第一章）")],
        ["【当前章节大纲】:", synopsis],
        ["【当前手稿正文】:", ctx.currentDocument],
        ["【额外要求/续写指令】:", or(instruction, "请顺着当前正文，续写接下来的戏剧走向。")],
      ];
      break;
    case "polish":
      sections = [
        ["【全书大纲与世界观规则】:", "大纲：" + outline + "\n世界观：" + rules],
        ["【当前章节大纲】:", synopsis],
        ["【整章上下文参考】:", ctx.currentDocument],
        ["【划词选中的待润色文本】:", ">>> " + ctx.selectedText + " <<<"],
        ["【润色特定要求】:", or(instruction, "提高文采，增强代入感与文学表现力。")],
      ];
      break;
    case "check":
      sections = [
        ["【全书主线大纲】:", outline],
        ["【全书世界观规则与故事线】:", "世界观：" + rules + "\n故事线：" + plot],
        ["【前情摘要】:", or(ctx.previousSummaries, "无（当前为第一章）")],
        ["【当前章节大纲】:", synopsis],
        ["【当前手稿正文】:", ctx.currentDocument],
        [
          "【体检特定关注项】:",
          or(instruction, "全方位体检：评估剧情节奏、冲突爆发力、设定冲突、人设崩坏以及章节末尾悬念钩子设置。"),
        ],
      ];
      break;
    case "consistency":
      sections = [
        ["【全书世界观设定与底层规则】:", rules],
        ["【当前章节大纲】:", synopsis],
        ["【当前手稿正文】:", ctx.currentDocument],
        [
          "【写作者的特定核对指令（选填）】:",
          or(instruction, "全面一致性审查：重点校对人物年龄/外貌/能力边界，地点规则以及口头禅口吻。"),
        ],
      ];
      break;
  }
  return "\n" + sections.map(([heading, content]) => heading + "\n" + content).join("\n\n") + "\n    ";
}

export function citations(ctx: AiContext): string[] {
  return [
    ...ctx.relatedCharacters.map((e) => "角色: " + e.name),
    ...ctx.relatedLocations.map((e) => "地点: " + e.name),
    ...ctx.relatedTerms.map((e) => (e.type === "organization" ? "组织" : "术语") + ": " + e.name),
    ...(ctx.previousSummaries ? ["前情大纲提要"] : []),
  ];
}

/** The issues of a consistency reply, or the reason it cannot be read. */
export function readConsistencyReply(reply: string): { issues: unknown[] } | { error: string } {
  let text = reply.trim();
  if (text.startsWith("```")) {
    text = text
      .replace(/^```[A-Za-z]*\n/, "")
      .replace(/\n```$/, "")
      .trim();
  }
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (err) {
    return { error: err instanceof Error ? err.message : String(err) };
  }
  return Array.isArray(parsed) ? { issues: parsed } : { error: CONSISTENCY_FORMAT_ERROR };
}

const PERSONA_FIELDS: [string, string, string][] = [
  ["戏份角色定位", "role", "未明确"],
  ["年龄/寿命", "age", "未知"],
  ["执念与核心动机", "goal", "未明确"],
  ["最害怕的事情/弱点", "fear", "未明确"],
  ["不可告人的身世或核心机密", "secret", "未明确"],
  ["说话习惯、口头禅与金句", "catchphrase", "未明确"],
  ["复杂人际关系", "relationships", "未明确"],
  ["其他作者备注", "notes", "无"],
];

export function interviewPersona(character: StoryEntity): string {
  const aliases = (Array.isArray(character.aliases) ? character.aliases : []).filter((a) => typeof a === "string" && a);
  return [
    "你现在要扮演小说中的角色【" + character.name + "】。",
    "【别名/曾用名】: " + (aliases.length ? aliases.join("、") : "无"),
    "【性格与经历概要】: " + or(character.description ?? "", "无"),
    "【人设详细字段】:",
    ...PERSONA_FIELDS.map(([label, key, fallback]) => "- " + label + ": " + or(field(character, key), fallback)),
    "",
    "请始终以该角色的第一人称（“我”）与作者进行沉浸式对话。",
    "每一句回答都必须符合角色的脾气、已知经历与说话方式，绝不跳出角色，也绝不以 AI 助手的身份发言。",
    "为了守住秘密，角色可以含糊其辞、带着戒备反问，或以符合其性格的尖锐方式回应。",
  ].join("\n");
}
