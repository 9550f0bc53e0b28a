import { describe, expect, it } from "vitest";
import type { AiContext } from "../../model/aiContext";
import { T0 } from "../../model/binderFixtures";
import type { StoryEntity } from "../../model/records";
import { contextPills, replacementText, selectionPreview, withImportedOutput } from "./assistantTexts";

const named = (type: StoryEntity["type"], name: string): StoryEntity => ({
  id: name,
  type,
  name,
  aliases: [],
  description: "",
  fields: {},
  projectId: "p",
  createdAt: T0,
  updatedAt: T0,
});

describe("context pills", () => {
  const empty: AiContext = {
    currentDocument: "",
    selectedText: "",
    currentSynopsis: "暂无概要",
    previousSummaries: "",
    relatedCharacters: [],
    relatedLocations: [],
    relatedTerms: [],
    userInstruction: "",
    tokenBudget: 8000,
  };
  it("lists every element in order, and nothing for an empty context", () => {
    const full: AiContext = {
      ...empty,
      globalOutline: "o",
      worldRules: "r",
      mainPlotline: "m",
      previousSummaries: "📖 《一》：序",
      relatedCharacters: [named("character", "林昭")],
      relatedLocations: [named("location", "雾城")],
      relatedTerms: [named("organization", "夜巡司")],
    };
    expect(contextPills(full, true)).toEqual([
      "🧭 全局大纲",
      "⚔️ 世界观规则",
      "📈 故事主脉络",
      "📖 本章摘要",
      "📚 前情大纲提要",
      "👤 林昭",
      "📍 雾城",
      "🏷️ 夜巡司",
    ]);
    expect(contextPills(empty, false)).toEqual([]);
  });
});

describe("the text written over the selection", () => {
  const selected = "他走进了雾城。";
  it.each([
    ["the first fenced block", "版本一：\n```text\n  他踏入雾城。 \n```\n版本二：\n```\n别的\n```", "他踏入雾城。"],
    ["a quoted passage of about the same length", "建议改为：“他缓步踏入雾城。”更有画面感。", "他缓步踏入雾城。"],
    ["not a quoted passage far longer than the selection", "“" + "长".repeat(20) + "”", "“" + "长".repeat(20) + "”"],
    ["the whole output otherwise", "他缓步踏入雾城", "他缓步踏入雾城"],
    // A fence strips only when it encloses text; a reply that reads as empty gives nothing to write.
    ["a one-line fence enclosing text", "```他踏入雾城。```", "他踏入雾城。"],
    ["a fence line with only a language tag", "```text```", "text"],
    ["the first fence that encloses text", "```text\n\n```\n```\n他踏入雾城。\n```", "他踏入雾城。"],
    ["a lone fence", "```", ""],
    ["an empty fenced block", "```text\n  \n```", ""],
    ["nothing but blanks", " \n ", ""],
  ])("%s", (_name, output, expected) => {
    expect(replacementText(output, selected)).toBe(expected);
  });

  it("cuts a long selection's preview to 50 units", () => {
    expect(selectionPreview("字".repeat(51))).toBe("“" + "字".repeat(50) + "...”");
    expect(selectionPreview("短句")).toBe("“短句”");
  });
});

describe("importing an output into the scratchpad", () => {
  it.each([
    ["an empty scratchpad takes the output alone", "", "他踏入雾城。", "他踏入雾城。"],
    ["a written one gets a separator first", "旧笔记", "他踏入雾城。", "旧笔记\n\n=== AI 建议追记 ===\n他踏入雾城。"],
  ])("%s", (_name, scratchpad, output, expected) => {
    expect(withImportedOutput(scratchpad, output)).toBe(expected);
  });
});
