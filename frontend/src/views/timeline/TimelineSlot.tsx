// Where the timeline mounts in the editor pane: shown while the view is
// "timeline". It reads only the binder and the thread list, so typing in
// the manuscript never renders it.
import { useCallback, useMemo } from "react";
import { boardItems } from "../../model/derived";
import { updateItem, updateThreads } from "../../model/projectEdits";
import type { BinderItem, TimelineThread } from "../../model/records";
import { selectActiveProject, useWorkspace, useWorkspaceStore } from "../../state/useWorkspace";
import { TimelineView } from "./TimelineView";

const NO_THREADS: TimelineThread[] = [];

export function TimelineSlot() {
  const shown = useWorkspace((s) => s.view === "timeline");
  return shown ? (
    <div className="view-slot" data-view="timeline">
      <ConnectedTimeline />
    </div>
  ) : null;
}

function ConnectedTimeline() {
  const store = useWorkspaceStore();
  const binder = useWorkspace((s) => selectActiveProject(s).binder);
  const threads = useWorkspace((s) => selectActiveProject(s).timelineThreads ?? NO_THREADS);
  const items = useMemo(() => boardItems({ binder }), [binder]);
  const onUpdateItem = useCallback(
    (id: string, fields: Partial<BinderItem>) => store.edit((p) => updateItem(p, id, fields)),
    [store],
  );
  const onUpdateThreads = useCallback(
    (next: TimelineThread[]) => store.edit((p) => updateThreads(p, next)),
    [store],
  );
  return (
    <TimelineView
      boardItems={items}
      timelineThreads={threads}
      onUpdateItem={onUpdateItem}
      onUpdateThreads={onUpdateThreads}
    />
  );
}
