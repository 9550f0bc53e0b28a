// What the assistant panel shows of a context and how an AI result is turned
// into the text written over the writer's selection.
import type { AiContext } from "../../model/aiContext";

export const UNKNOWN_FAILURE = "AI 请求发生了未知错误。";
export const COPIED = "AI 建议内容已成功复制到剪贴板！";
export const APPLIED = "已将 AI 润色成果作为红绿对比修订标记写入正文！\n提示：您可以通过 Ctrl+Z 一键撤销，或在编辑器中悬停分别接受/拒绝。";

/** One pill per element of the packed context, in the panel's order. */
export function contextPills(ctx: AiContext, hasSynopsis: boolean): string[] {
  return [
    ...(ctx.globalOutline ? ["🧭 全局大纲"] : []),
    ...(ctx.worldRules ? ["⚔️ 世界观规则"] : []),
    ...(ctx.mainPlotline ? ["📈 故事主脉络"] : []),
    ...(hasSynopsis ? ["📖 本章摘要"] : []),
    ...(ctx.previousSummaries ? ["📚 前情大纲提要"] : []),
    ...ctx.relatedCharacters.map((e) => "👤 " + e.name),
    ...ctx.relatedLocations.map((e) => "📍 " + e.name),
    ...ctx.relatedTerms.map((e) => "🏷️ " + e.name),
  ];
}

export function selectionPreview(selected: string): string {
  return "“" + (selected.length > 50 ? selected.slice(0, 50) + "..." : selected) + "”";
}

export const NOTHING_TO_APPLY = "AI 回复中没有可写入正文的文字，选中的文字未作改动。";

/** The trimmed texts that fences enclose, in order: blocks (a fence line, text, a closing fence), then one-line fences. */
function fencedTexts(output: string): string[] {
  const blocks = [...output.matchAll(/```[^\n`]*\n([\s\S]*?)```/g)].map((m) => m[1].trim());
  const inline = [...output.matchAll(/```([^`\n]+)```/g)].map((m) => m[1].trim());
  return [...blocks, ...inline].filter((text) => text !== "");
}

/**
 * The text to write over the selection: the first fenced text of the
 * output; else its first quoted passage when that is about as long as the
 * selection; else the whole output. A fence strips only when it encloses
 * text. Empty when the output reads as empty (nothing but blanks and fence
 * lines): such a reply is never written over the selection.
 */
export function replacementText(output: string, selected: string): string {
  const [fenced] = fencedTexts(output);
  if (fenced !== undefined) return fenced;
  if (output.replace(/```[^\n`]*/g, "").trim() === "") return "";
  const quoted = /["'“]([\s\S]*?)["'”]/.exec(output);
  if (quoted && Math.abs(quoted[1].length - selected.length) < selected.length) return quoted[1];
  return output;
}

/** The scratchpad with an output appended: after a separator unless it is empty. */
export function withImportedOutput(scratchpad: string, output: string): string {
  return scratchpad ? scratchpad + "\n\n=== AI 建议追记 ===\n" + output : output;
}
