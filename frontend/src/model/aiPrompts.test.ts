import { describe, expect, it } from "vitest";
import type { AiContext } from "./aiContext";
import { CONSISTENCY_FORMAT_ERROR, citations, interviewPersona, readConsistencyReply, systemText, userText } from "./aiPrompts";
import { T0 } from "./binderFixtures";
import type { StoryEntity } from "./records";

function entity(type: StoryEntity["type"], name: string, fields: Record<string, string> = {}, description = ""): StoryEntity {
  return { id: name, type, name, aliases: [], description, fields, projectId: "p", createdAt: T0, updatedAt: T0 };
}

const bare: AiContext = {
  currentDocument: "正文。",
  selectedText: "",
  currentSynopsis: "暂无概要",
  previousSummaries: "",
  relatedCharacters: [],
  relatedLocations: [],
  relatedTerms: [],
  userInstruction: "",
  tokenBudget: 8000,
};

const rich: AiContext = {
  ...bare,
  selectedText: "风起",
  currentSynopsis: "林昭入城",
  previousSummaries: "📖 《一》：序",
  relatedCharacters: [entity("character", "林昭", { age: "17", goal: "复仇" }), entity("character", "沈月", {}, "旧友")],
  relatedLocations: [entity("location", "雾城", { region: "北境" }, "终年大雾")],
  relatedTerms: [entity("term", "灵枢", { forbiddenSpellings: "灵樞" }), entity("organization", "夜巡司", { motivation: "守夜" }, "暗桩")],
  globalOutline: "大纲",
  worldRules: "规则",
  mainPlotline: "主线",
};

const cards =
  "林昭入城\n\n【提及的相关角色设定】:\n" +
  "- **林昭** (年龄: 17, 身份定位: 未知):\n  * 核心动机: 复仇\n  * 外貌描写: 无\n  * 内心恐惧: 无\n  * 核心秘密: 无\n" +
  "- **沈月** (年龄: 未知, 身份定位: 未知):\n  * 核心动机: 旧友\n  * 外貌描写: 无\n  * 内心恐惧: 无\n  * 核心秘密: 无" +
  "\n\n【提及的相关场景地点】:\n- **雾城** (区域: 北境):\n  * 氛围描写: 无\n  * 运行限制/物理规则: 终年大雾" +
  "\n\n【提及的术语与组织设定】:\n" +
  "- **灵枢** (术语标准写: 灵枢):\n  * 禁用错误拼写: 灵樞\n  * 详情描述: 无\n" +
  "- **夜巡司** (组织角色: 未知):\n  * 宗旨动机: 守夜\n  * 核心机密: 暗桩";

describe("user texts", () => {
  it.each([
    {
      name: "continue, first chapter, every default",
      ctx: bare,
      task: "continue" as const,
      text:
        "\n【全书主线大纲】:\n无\n\n【全书世界观规则】:\n无\n\n【全书故事主脉络】:\n无\n\n【前情摘要】:\n无前情提要（本书第一章）" +
        "\n\n【当前章节大纲】:\n暂无概要\n\n【当前手稿正文】:\n正文。\n\n【额外要求/续写指令】:\n请顺着当前正文，续写接下来的戏剧走向。\n    ",
    },
    {
      name: "check, first chapter, every default",
      ctx: bare,
      task: "check" as const,
      text:
        "\n【全书主线大纲】:\n无\n\n【全书世界观规则与故事线】:\n世界观：无\n故事线：无\n\n【前情摘要】:\n无（当前为第一章）" +
        "\n\n【当前章节大纲】:\n暂无概要\n\n【当前手稿正文】:\n正文。" +
        "\n\n【体检特定关注项】:\n全方位体检：评估剧情节奏、冲突爆发力、设定冲突、人设崩坏以及章节末尾悬念钩子设置。\n    ",
    },
    {
      name: "polish with cards and an instruction",
      ctx: rich,
      task: "polish" as const,
      instruction: "更冷峻",
      text:
        "\n【全书大纲与世界观规则】:\n大纲：大纲\n世界观：规则\n\n【当前章节大纲】:\n" +
        cards +
        "\n\n【整章上下文参考】:\n正文。\n\n【划词选中的待润色文本】:\n>>> 风起 <<<\n\n【润色特定要求】:\n更冷峻\n    ",
    },
    {
      name: "consistency with cards",
      ctx: rich,
      task: "consistency" as const,
      text:
        "\n【全书世界观设定与底层规则】:\n规则\n\n【当前章节大纲】:\n" +
        cards +
        "\n\n【当前手稿正文】:\n正文。\n\n【写作者的特定核对指令（选填）】:\n" +
        "全面一致性审查：重点校对人物年龄/外貌/能力边界，地点规则以及口头禅口吻。\n    ",
    },
  ])("$name", ({ ctx, task, instruction, text }) => {
    expect(userText(ctx, task, instruction ?? "")).toBe(text);
  });

  it("opens each system text with the shared paragraph and the task's own line", () => {
    for (const [task, opening] of [
      ["continue", "任务：续写当前章节段落。"],
      ["polish", "任务：润色作家指定的文本段落。"],
      ["check", "任务：进行章节诊断/体检。"],
      ["consistency", "任务：进行小说章节内容的一致性设定深度校对。"],
    ] as const) {
      const [first, second] = systemText(task).split("\n");
      expect(first).toContain("【全书世界观设定与底层规则】");
      expect(second.startsWith(opening)).toBe(true);
    }
    expect(systemText("consistency").endsWith("若正文无可挑剔，完全符合一致性，请直接输出：`[]`")).toBe(true);
  });

  it("cites cards in order, then the summaries when there are any", () => {
    expect(citations(rich)).toEqual(["角色: 林昭", "角色: 沈月", "地点: 雾城", "术语: 灵枢", "组织: 夜巡司", "前情大纲提要"]);
    expect(citations(bare)).toEqual([]);
  });
});

describe("reading a consistency reply", () => {
  const issue = { type: "character", severity: "error", message: "年龄不符" };
  it.each([
    ["a bare array", JSON.stringify([issue]), { issues: [issue] }],
    ["a fenced array with a language tag", "  ```json\n" + JSON.stringify([issue]) + "\n```  ", { issues: [issue] }],
    ["a fence without a tag", "```\n[]\n```", { issues: [] }],
    ["no issues", "[]", { issues: [] }],
    ["an object", '{"issues":[]}', { error: CONSISTENCY_FORMAT_ERROR }],
  ])("%s", (_name, reply, expected) => {
    expect(readConsistencyReply(reply)).toEqual(expected);
  });

  it("gives the JSON reader's own message for text that does not parse", () => {
    const read = readConsistencyReply("抱歉，我无法完成。");
    expect("error" in read && read.error).toBeTruthy();
    expect(read).not.toEqual({ error: CONSISTENCY_FORMAT_ERROR });
  });
});

describe("interview persona", () => {
  it("lists every field with its fallback", () => {
    const lin = { ...entity("character", "林昭", { age: "17", catchphrase: "走着瞧" }, "孤儿"), aliases: ["阿昭", "昭儿"] };
    const lines = interviewPersona(lin).split("\n");
    expect(lines.slice(0, 13)).toEqual([
      "你现在要扮演小说中的角色【林昭】。",
      "【别名/曾用名】: 阿昭、昭儿",
      "【性格与经历概要】: 孤儿",
      "【人设详细字段】:",
      "- 戏份角色定位: 未明确",
      "- 年龄/寿命: 17",
      "- 执念与核心动机: 未明确",
      "- 最害怕的事情/弱点: 未明确",
      "- 不可告人的身世或核心机密: 未明确",
      "- 说话习惯、口头禅与金句: 走着瞧",
      "- 复杂人际关系: 未明确",
      "- 其他作者备注: 无",
      "",
    ]);
    expect(lines).toHaveLength(16);
    const bareLines = interviewPersona(entity("character", "无名")).split("\n");
    expect(bareLines[1]).toBe("【别名/曾用名】: 无");
    expect(bareLines[5]).toBe("- 年龄/寿命: 未知");
  });
});
