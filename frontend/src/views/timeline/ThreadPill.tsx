// One thread in the thread bar: its swatch, name and buttons, or the rename
// field while it is being renamed, and its colour chooser when open.
import { Check, Pencil, Trash2, X } from "lucide-react";
import type { KeyboardEvent } from "react";
import type { TimelineThread } from "../../model/records";
import { isComposingEnter } from "../../editor/ime";
import { THREAD_PALETTE } from "./threads";

export interface ThreadPillProps {
  thread: TimelineThread;
  canDelete: boolean;
  /** The text of the name field while renaming; null otherwise. */
  renameText: string | null;
  chooserOpen: boolean;
  onStartRename: () => void;
  onRenameTextChange: (text: string) => void;
  onCommitRename: () => void;
  onCancelRename: () => void;
  onToggleChooser: () => void;
  onChooseColour: (color: string) => void;
  onDelete: () => void;
}

export function ThreadPill(props: ThreadPillProps) {
  const { thread, renameText } = props;
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    // A key that ends an input method's composition belongs to the input method.
    if (isComposingEnter(event.nativeEvent)) return;
    if (event.key === "Enter") props.onCommitRename();
    else if (event.key === "Escape") props.onCancelRename();
  };
  return (
    <div className="thread-pill" data-thread-id={thread.id} style={{ borderLeftColor: thread.color }}>
      {renameText === null ? (
        <>
          <button
            type="button"
            className="thread-swatch"
            title="更改故事线颜色"
            style={{ background: thread.color }}
            onClick={props.onToggleChooser}
          />
          <span className="thread-name" onDoubleClick={props.onStartRename}>
            {thread.name}
          </span>
          <button type="button" className="thread-icon-button" title="重命名故事线" onClick={props.onStartRename}>
            <Pencil size={13} />
          </button>
          {props.canDelete && (
            <button type="button" className="thread-icon-button" title="删除故事线" onClick={props.onDelete}>
              <Trash2 size={13} />
            </button>
          )}
        </>
      ) : (
        <>
          <input
            className="thread-rename-field"
            autoFocus
            value={renameText}
            onChange={(e) => props.onRenameTextChange(e.target.value)}
            onKeyDown={onKeyDown}
          />
          <button type="button" className="thread-icon-button" title="确定" onClick={props.onCommitRename}>
            <Check size={13} />
          </button>
          <button type="button" className="thread-icon-button" title="取消" onClick={props.onCancelRename}>
            <X size={13} />
          </button>
        </>
      )}
      {props.chooserOpen && (
        <div className="thread-colour-chooser">
          {THREAD_PALETTE.map((entry) => (
            <button
              key={entry.color}
              type="button"
              title={entry.name}
              className={"thread-colour" + (entry.color === thread.color ? " active" : "")}
              style={{ background: entry.color }}
              onClick={() => props.onChooseColour(entry.color)}
            />
          ))}
        </div>
      )}
    </div>
  );
}
