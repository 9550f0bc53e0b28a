// The timeline: one column per plot thread, one row per chapter or unit, and
// in each cell what that chapter adds to that thread. It only calls back:
// `onUpdateItem` merges keys into one binder item, `onUpdateThreads` replaces
// the project's thread list.
import { GitBranch, Plus } from "lucide-react";
import { useCallback, useMemo, useRef, useState } from "react";
import type { BinderItem, TimelineThread } from "../../model/records";
import { confirm } from "../../host/notify";
import { ThreadPill } from "./ThreadPill";
import { BLOCK_ROWS, TimelineBlock } from "./TimelineBlock";
import { TimelineRow, type CardEditor } from "./TimelineRow";
import { addThread, recolourThread, removeThread, renameThread } from "./threads";
import { withCard } from "./timelineCards";
import "./timeline.css";

export interface TimelineViewProps {
  boardItems: readonly BinderItem[];
  timelineThreads: readonly TimelineThread[];
  onUpdateItem: (id: string, fields: Partial<BinderItem>) => void;
  onUpdateThreads: (threads: TimelineThread[]) => void;
}

const DELETE_QUESTION =
  "确定要删除这条故事线吗？该故事线下的所有剧情卡片仍将保留在文件元数据中，但将不再在当前视图中显示。";

export function TimelineView({ boardItems, timelineThreads: threads, onUpdateItem, onUpdateThreads }: TimelineViewProps) {
  const [editor, setEditor] = useState<CardEditor | null>(null);
  const [rename, setRename] = useState<{ threadId: string; text: string } | null>(null);
  const [chooserFor, setChooserFor] = useState<string | null>(null);
  const scrollRoot = useRef<HTMLDivElement | null>(null);
  const blocks = useMemo(() => {
    const list: BinderItem[][] = [];
    for (let i = 0; i < boardItems.length; i += BLOCK_ROWS) list.push(boardItems.slice(i, i + BLOCK_ROWS));
    return list;
  }, [boardItems]);

  const openEditor = useCallback((itemId: string, threadId: string, text: string) => {
    setEditor({ itemId, threadId, text });
  }, []);
  const editText = useCallback((text: string) => setEditor((e) => e && { ...e, text }), []);
  const cancelEditor = useCallback(() => setEditor(null), []);
  const saveCard = useCallback(
    (saved: CardEditor) => {
      const item = boardItems.find((i) => i.id === saved.itemId);
      if (item) onUpdateItem(item.id, { metadataJson: withCard(item.metadataJson, saved.threadId, saved.text) });
      setEditor(null);
    },
    [boardItems, onUpdateItem],
  );

  const commitRename = () => {
    if (!rename) return;
    const next = renameThread(threads, rename.threadId, rename.text);
    if (!next) return;
    onUpdateThreads(next);
    setRename(null);
  };
  const deleteThread = (id: string) => {
    if (!confirm(DELETE_QUESTION)) return;
    onUpdateThreads(removeThread(threads, id));
    if (rename?.threadId === id) setRename(null);
    if (chooserFor === id) setChooserFor(null);
  };

  return (
    <div className="timeline-view">
      <header className="timeline-header">
        <div className="timeline-heading">
          <GitBranch size={22} className="timeline-heading-icon" />
          <div>
            <h2>多线故事时间轴</h2>
            <p>在横向的故事线线程与纵向的章节节点间，清晰规划多重剧情线索、POV视角与伏笔脉络</p>
          </div>
        </div>
        <button type="button" className="timeline-add-thread" onClick={() => onUpdateThreads(addThread(threads))}>
          <Plus size={15} />
          添加故事线
        </button>
      </header>

      <div className="thread-bar">
        <span className="thread-bar-label">故事线管理：</span>
        {threads.map((thread) => (
          <ThreadPill
            key={thread.id}
            thread={thread}
            canDelete={threads.length > 1}
            renameText={rename?.threadId === thread.id ? rename.text : null}
            chooserOpen={chooserFor === thread.id}
            onStartRename={() => setRename({ threadId: thread.id, text: thread.name })}
            onRenameTextChange={(text) => setRename({ threadId: thread.id, text })}
            onCommitRename={commitRename}
            onCancelRename={() => setRename(null)}
            onToggleChooser={() => setChooserFor((open) => (open === thread.id ? null : thread.id))}
            onChooseColour={(color) => {
              onUpdateThreads(recolourThread(threads, thread.id, color));
              setChooserFor(null);
            }}
            onDelete={() => deleteThread(thread.id)}
          />
        ))}
      </div>

      <div className="timeline-grid-scroll" ref={scrollRoot}>
        <table className="timeline-grid">
          <thead>
            <tr>
              <th className="timeline-corner">章节 / 单元</th>
              {threads.map((thread) => (
                <th key={thread.id} className="timeline-thread-head" style={{ borderTopColor: thread.color }}>
                  <span className="thread-dot" style={{ background: thread.color }} />
                  {thread.name}
                </th>
              ))}
            </tr>
          </thead>
          {blocks.map((rows, index) => (
            <TimelineBlock
              key={index}
              eager={index === 0}
              rowCount={rows.length}
              columnCount={threads.length + 1}
              scrollRoot={scrollRoot}
            >
              {() =>
                rows.map((item) => (
                  <TimelineRow
                    key={item.id}
                    item={item}
                    threads={threads}
                    editor={editor?.itemId === item.id ? editor : null}
                    onOpenEditor={openEditor}
                    onEditorTextChange={editText}
                    onSaveCard={saveCard}
                    onCancelEditor={cancelEditor}
                  />
                ))
              }
            </TimelineBlock>
          ))}
        </table>
      </div>
    </div>
  );
}
