// The audit tab: the consistency panel, the chapter's revision tasks and the
// comments written in its text.
import { useEffect, useMemo, useState } from "react";
import { activeProjectOf } from "../../model/library";
import { STORAGE_KEYS, readText, writeText } from "../../host/storageKeys";
import { useWorkspace } from "../../state/useWorkspace";
import type { WorkspaceState } from "../../state/workspaceStore";
import { ConsistencySlot } from "../consistency/ConsistencySlot";
import { chapterComments } from "./chapterComments";
import { DEFAULT_CATEGORY, TASK_CATEGORIES, addTask, readTasks, removeTask, toggleTask } from "./revisionTasks";
import type { RevisionTask } from "./revisionTasks";
import { selectItem } from "./selectedItem";

export function AuditTab(props: { open: boolean }) {
  const item = useWorkspace(selectItem);
  return (
    <div className="inspector-section-list">
      <section className="inspector-section">
        <h3>🔍 设定一致性体检</h3>
        <ConsistencySlot open={props.open} />
      </section>
      <RevisionTasks itemId={item?.id ?? null} />
      {props.open && <CommentsSummary />}
    </div>
  );
}

const tasksKey = (itemId: string) => STORAGE_KEYS.revisionTasksPrefix + itemId;

function RevisionTasks(props: { itemId: string | null }) {
  const [state, setState] = useState<{ itemId: string | null; tasks: RevisionTask[] }>({ itemId: null, tasks: [] });
  const [category, setCategory] = useState<string>(DEFAULT_CATEGORY);
  const [text, setText] = useState("");

  // A chapter's list is read when it is shown and written back at once, so
  // its defaults are stored the first time.
  useEffect(() => {
    if (!props.itemId) {
      setState({ itemId: null, tasks: [] });
      return;
    }
    const tasks = readTasks(readText(tasksKey(props.itemId)));
    writeText(tasksKey(props.itemId), JSON.stringify(tasks));
    setState({ itemId: props.itemId, tasks });
  }, [props.itemId]);

  const change = (next: RevisionTask[]) => {
    if (!state.itemId) return;
    writeText(tasksKey(state.itemId), JSON.stringify(next));
    setState({ itemId: state.itemId, tasks: next });
  };

  if (!props.itemId) {
    return (
      <section className="inspector-section">
        <h3>修订任务清单</h3>
        <p className="inspector-empty">选择章节后展开修订计划</p>
      </section>
    );
  }
  const tasks = state.itemId === props.itemId ? state.tasks : [];
  return (
    <section className="inspector-section">
      <h3>修订任务清单</h3>
      {tasks.length === 0 ? (
        <p className="inspector-empty">暂无修订任务。您可以在下方直接创建您的第一项任务！</p>
      ) : (
        <ul className="task-list">
          {tasks.map((task) => (
            <li key={task.id} className={"task-row" + (task.completed ? " is-completed" : "")}>
              <input type="checkbox" checked={task.completed} aria-label={task.text} onChange={() => change(toggleTask(tasks, task.id))} />
              <span className="task-category">{task.category}</span>
              <span className="task-text">{task.text}</span>
              <button type="button" aria-label={"删除 " + task.text} onClick={() => change(removeTask(tasks, task.id))}>
                ✕
              </button>
            </li>
          ))}
        </ul>
      )}
      <form
        className="task-form"
        onSubmit={(e) => {
          e.preventDefault();
          if (!text.trim()) return;
          change(addTask(tasks, category, text));
          setText("");
        }}
      >
        <select aria-label="任务类别" value={category} onChange={(e) => setCategory(e.target.value)}>
          {TASK_CATEGORIES.map((c) => (
            <option key={c} value={c}>
              {c}
            </option>
          ))}
        </select>
        <input value={text} placeholder="添加任务内容..." onChange={(e) => setText(e.target.value)} />
        <button type="submit" className="button-secondary">
          添加
        </button>
      </form>
    </section>
  );
}

const selectContent = (s: WorkspaceState) => {
  const project = activeProjectOf(s.library);
  return project.documents.find((d) => d.binderItemId === project.selectedItemId)?.content ?? "";
};

function CommentsSummary() {
  const content = useWorkspace(selectContent);
  const comments = useMemo(() => chapterComments(content), [content]);
  return (
    <section className="inspector-section">
      <h3>{"章节批注汇总中心 (" + comments.length + ")"}</h3>
      {comments.length === 0 ? (
        <p className="inspector-empty">手稿中暂无任何批注。您可以在手稿中选中文字后在气泡菜单中点击批注 💬 建立。</p>
      ) : (
        <ul className="comment-list">
          {comments.map((c, index) => (
            <li key={index}>
              <div className="comment-passage">{"“" + c.passage + "”"}</div>
              <div className="comment-text">{"💬 " + c.comment}</div>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
