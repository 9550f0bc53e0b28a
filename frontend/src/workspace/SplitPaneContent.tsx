// What one half of the split screen shows: a chapter, a story entity or an
// outline to refer to while writing.
import type { ReactNode } from "react";
import { shownEntity } from "../model/entityFields";
import type { ProjectState } from "../model/records";
import type { Pane } from "../model/splitState";

export interface PaneContentProps {
  pane: Pane;
  project: ProjectState;
  /** A compact manuscript pane of the item. */
  renderDocument(itemId: string): ReactNode;
  /** The reference card of the pane's entity (the card falls back to the first). */
  renderEntity(entityId: string | null): ReactNode;
  onSelectOutlineItem(itemId: string): void;
  onSynopsisChange(itemId: string, synopsis: string): void;
}

function EmptyPane({ title, text }: { title: string; text: string }) {
  return (
    <div className="pane-empty">
      <strong>{title}</strong>
      <p>{text}</p>
    </div>
  );
}

export function SplitPaneContent(props: PaneContentProps) {
  const { pane, project } = props;
  if (pane.type === "document") {
    const item = project.binder.find((i) => i.id === pane.itemId);
    if (!item) return <EmptyPane title="未选择章节" text="请从左侧目录选择一个章节，或切换此分屏的内容类型。" />;
    return <>{props.renderDocument(item.id)}</>;
  }
  if (pane.type === "entity") {
    if (project.storyEntities.length === 0) {
      return <EmptyPane title="设定库为空" text="先新建角色、地点或术语，再在这里对照查看。" />;
    }
    return <>{props.renderEntity(pane.entityId)}</>;
  }
  const listed = project.binder.filter((i) => i.type === "chapter" || i.type === "scene" || i.type === "note");
  if (listed.length === 0) return <EmptyPane title="没有可参考的大纲" text="创建章节或笔记后，可在这里查看和编辑摘要。" />;
  const chosen = listed.find((i) => i.id === pane.itemId) ?? listed[0];
  return (
    <div className="outline-pane">
      <label className="outline-pane-label">
        📖 快速选择参考大纲
        <select value={chosen.id} onChange={(e) => props.onSelectOutlineItem(e.target.value)}>
          {listed.map((i) => (
            <option key={i.id} value={i.id}>
              {(i.type === "chapter" ? "📖 " : "📄 ") + i.title}
            </option>
          ))}
        </select>
      </label>
      <textarea
        value={chosen.synopsis}
        placeholder="在此输入大纲、灵感随笔、或是核心冲突，撰写正文时可随时对照..."
        onChange={(e) => props.onSynopsisChange(chosen.id, e.target.value)}
      />
    </div>
  );
}

export function paneTitle(pane: Pane, project: ProjectState): string {
  if (pane.type === "document") return project.binder.find((i) => i.id === pane.itemId)?.title ?? "选择正文章节";
  // The entity the pane's card shows: its own, else the project's first.
  if (pane.type === "entity") return shownEntity(project.storyEntities, pane.entityId)?.name ?? "选择故事设定";
  const item = project.binder.find((i) => i.id === pane.itemId);
  return item ? item.title + " (大纲)" : "选择参考大纲";
}
