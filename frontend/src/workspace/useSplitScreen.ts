// The split screen's rules that follow the active project (pane items and
// entities kept valid, the active pane following the selection), and
// dragging the divider. The split state itself lives in the store.
import { useCallback, useEffect, useMemo, useState } from "react";
import type { PointerEvent as ReactPointerEvent } from "react";
import type { ProjectState } from "../model/records";
import { activeProjectOf } from "../model/library";
import { followSelection, keepPanesValid } from "../model/splitState";
import { clampSplitRatio, firstEntityId, firstWritableItem } from "../model/workspaceModel";
import { useWorkspace, useWorkspaceStore } from "../state/useWorkspace";

export function useSplitScreen(project: ProjectState) {
  const store = useWorkspaceStore();
  const split = useWorkspace((s) => s.split);
  const [dragging, setDragging] = useState(false);
  const current = () => activeProjectOf(store.getState().library);

  // Which items and entities exist; rebuilt only when those lists change, not on every text edit.
  const binderKey = useMemo(() => project.binder.map((i) => i.id).join("\n"), [project.binder]);
  const entityKey = useMemo(() => project.storyEntities.map((e) => e.id).join("\n"), [project.storyEntities]);

  useEffect(() => {
    store.updateSplit((s) => keepPanesValid(s, current(), firstWritableItem, firstEntityId));
  }, [project.id, binderKey, entityKey]);

  const selected = project.selectedItemId;
  useEffect(() => {
    store.updateSplit((s) => followSelection(s, current()));
  }, [selected, split.enabled, split.activePane, split.left.locked, split.right.locked]);

  const startDrag = useCallback(
    (e: ReactPointerEvent) => {
      e.preventDefault();
      setDragging(true);
      const onMove = (ev: PointerEvent) => {
        const box = document.querySelector(".split-screen-container")?.getBoundingClientRect();
        if (!box || box.width <= 0) return;
        store.setSplitRatio(clampSplitRatio(((ev.clientX - box.left) / box.width) * 100));
      };
      const onUp = () => {
        setDragging(false);
        window.removeEventListener("pointermove", onMove);
        window.removeEventListener("pointerup", onUp);
      };
      window.addEventListener("pointermove", onMove);
      window.addEventListener("pointerup", onUp);
    },
    [store],
  );

  return { split, dragging, startDrag };
}
