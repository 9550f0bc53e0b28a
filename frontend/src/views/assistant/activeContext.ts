// The assistant's context for the selected binder item, read from the
// workspace state at the moment it is needed.
import { buildAiContext, chapterContent, type AiContext } from "../../model/aiContext";
import { activeProjectOf } from "../../model/library";
import type { BinderItem } from "../../model/records";
import type { WorkspaceState } from "../../state/workspaceStore";

export function activeContext(state: WorkspaceState): { item: BinderItem; ctx: AiContext } | null {
  const project = activeProjectOf(state.library);
  const item = project.binder.find((i) => i.id === project.selectedItemId);
  if (!item) return null;
  const ctx = buildAiContext({
    item,
    content: chapterContent(project.documents, item.id),
    selectedText: state.selectedText,
    entities: project.storyEntities,
    binder: project.binder,
    allowSendBody: state.aiSettings.allowSendBody === true,
    globalOutline: project.globalOutline,
    worldRules: project.worldRules,
    mainPlotline: project.mainPlotline,
  });
  return { item, ctx };
}
