// One row of the timeline grid: the chapter or unit, then its card on each
// thread. Rows are memoised: a card saved on one item renders that row only.
import { Plus } from "lucide-react";
import { memo, useMemo } from "react";
import type { BinderItem, TimelineThread } from "../../model/records";
import { cardFrom, cardsOf, readMetadata } from "./timelineCards";

export interface CardEditor {
  itemId: string;
  threadId: string;
  text: string;
}

export interface TimelineRowProps {
  item: BinderItem;
  threads: readonly TimelineThread[];
  /** The open card editor when it belongs to this row; null otherwise. */
  editor: CardEditor | null;
  onOpenEditor: (itemId: string, threadId: string, text: string) => void;
  onEditorTextChange: (text: string) => void;
  onSaveCard: (editor: CardEditor) => void;
  onCancelEditor: () => void;
}

export const TimelineRow = memo(function TimelineRow(props: TimelineRowProps) {
  const { item, editor } = props;
  const cards = useMemo(() => cardsOf(readMetadata(item.metadataJson)), [item.metadataJson]);
  const unit = item.type === "scene";
  return (
    <tr className={unit ? "scene-row" : "chapter-row"} data-item-id={item.id}>
      <th className="timeline-item-cell" scope="row">
        <div className="timeline-item-head">
          <span className={"timeline-badge " + (unit ? "unit" : "chapter")}>{unit ? "单元" : "章节"}</span>
          <span className="timeline-item-title">{item.title}</span>
        </div>
        {item.synopsis && (
          <div className="timeline-item-synopsis" title={item.synopsis}>
            {item.synopsis}
          </div>
        )}
      </th>
      {props.threads.map((thread) => {
        const text = cardFrom(cards, thread.id);
        const editing = editor?.threadId === thread.id;
        return (
          <td
            key={thread.id}
            className={"timeline-card-cell" + (editing ? " editing" : "")}
            data-thread-id={thread.id}
            style={{ borderLeftColor: thread.color }}
            onDoubleClick={editing ? undefined : () => props.onOpenEditor(item.id, thread.id, text)}
          >
            {editing ? (
              <div className="timeline-card-editor">
                <textarea
                  autoFocus
                  value={editor.text}
                  placeholder="输入本章在该条线索上的剧情大纲..."
                  onChange={(e) => props.onEditorTextChange(e.target.value)}
                />
                <div className="timeline-card-actions">
                  <button type="button" className="primary" onClick={() => props.onSaveCard(editor)}>
                    保存
                  </button>
                  <button type="button" onClick={props.onCancelEditor}>
                    取消
                  </button>
                </div>
              </div>
            ) : text ? (
              <>
                <div className="timeline-card-text">{text}</div>
                <button
                  type="button"
                  className="timeline-card-edit"
                  onClick={() => props.onOpenEditor(item.id, thread.id, text)}
                >
                  编辑
                </button>
              </>
            ) : (
              <div className="timeline-card-empty">
                <Plus size={13} />
                双击添加剧情卡片
              </div>
            )}
          </td>
        );
      })}
    </tr>
  );
});
