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

/**
 * The text to write over the selection: the first fenced block of the
 * output; else its first quoted passage when that is about as long as the
 * selection; else the whole output.
 */
export function replacementText(output: string, selected: string): string {
  const fenced = /```[^\n]*\n?([\s\S]*?)```/.exec(output);
  if (fenced) return fenced[1].trim();
  const quoted = /["'“]([\s\S]*?)["'”]/.exec(output);
  if (quoted && Math.abs(quoted[1].length - selected.length) < selected.length) return quoted[1];
  return output;
}

/** The scratchpad with an output appended: after a separator unless it is empty. */
export function withImportedOutput(scratchpad: string, output: string): string {
  return scratchpad ? scratchpad + "\n\n=== AI 建议追记 ===\n" + output : output;
}
