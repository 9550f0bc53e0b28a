// Stand-in for the manuscript pane until the editor lands: the title, the
// save state and a plain text area over the stored text.
import type { BinderItem, SaveStatus } from "../records";

export function saveStatusText(status: SaveStatus, lastSavedAt: string): string {
  switch (status) {
    case "saving":
      return " 正在安全落盘...";
    case "saved":
      return "✓ 已保存至物理文件";
    case "error":
      return "⚠️ 写入失败，请检查目录权限";
    default:
      return "自动保存于 " + new Date(lastSavedAt).toLocaleTimeString();
  }
}

export interface ManuscriptPaneSlotProps {
  selectedItem?: BinderItem;
  content: string;
  selectedWords: number;
  lastSavedAt: string;
  saveStatus: SaveStatus;
  compact?: boolean;
  onTitleChange(title: string): void;
  onContentChange(content: string): void;
}

export function ManuscriptPaneSlot(props: ManuscriptPaneSlotProps) {
  const item = props.selectedItem;
  return (
    <div className={"manuscript-pane" + (props.compact ? " compact" : "")}>
      <div className="manuscript-header">
        <input
          className="manuscript-title"
          value={item?.title ?? ""}
          placeholder="无标题章节"
          onChange={(e) => props.onTitleChange(e.target.value)}
        />
        {!props.compact && (
          <div className="manuscript-meta">
            <span className={"save-state save-state-" + props.saveStatus} data-testid="save-state">
              {props.saveStatus === "saving" && <span className="save-spinner">🔄</span>}
              {saveStatusText(props.saveStatus, props.lastSavedAt)}
            </span>
            <span className="word-count">
              {props.selectedWords.toLocaleString()} / {(item?.targetWordCount ?? 0).toLocaleString()} 字
            </span>
          </div>
        )}
      </div>
      {item ? (
        <textarea
          className="manuscript-editor"
          value={props.content}
          placeholder="从这里开始写下你的小说章节。"
          onChange={(e) => props.onContentChange(e.target.value)}
        />
      ) : (
        <p className="manuscript-empty">请在左侧目录选择一个章节开始写作。</p>
      )}
    </div>
  );
}
