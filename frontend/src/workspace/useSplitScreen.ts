// Split-screen state of the workspace: the stored flag and ratio, the two
// panes kept valid and following the project's selection, and dragging.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { PointerEvent as ReactPointerEvent } from "react";
import type { ProjectState } from "../model/records";
import { clampSplitRatio, firstEntityId, firstWritableItem } from "../model/workspaceModel";
import { readSplitRatio, readSplitScreen, storeSplitRatio, storeSplitScreen } from "../host/preferences";
import {
  expandedRatio,
  followSelection,
  initialSplitState,
  keepPanesValid,
  placeSelectedItem,
  setPaneEntity,
  setPaneItem,
  setPaneType,
  swapPanes,
  toggleLock,
} from "../model/splitState";
import type { PaneSide, PaneType, SplitState } from "../model/splitState";

export function useSplitScreen(project: ProjectState) {
  const [split, setSplit] = useState<SplitState>(() => initialSplitState(readSplitScreen(), readSplitRatio()));
  const [dragging, setDragging] = useState(false);

  // Which items and entities exist; rebuilt only when those lists change, not on every text edit.
  const binderKey = useMemo(() => project.binder.map((i) => i.id).join("\n"), [project.binder]);
  const entityKey = useMemo(() => project.storyEntities.map((e) => e.id).join("\n"), [project.storyEntities]);
  const latest = useRef(project);
  latest.current = project;

  useEffect(() => {
    setSplit((s) => keepPanesValid(s, latest.current, firstWritableItem, firstEntityId));
  }, [project.id, binderKey, entityKey]);

  const selected = project.selectedItemId;
  useEffect(() => {
    setSplit((s) => followSelection(s, latest.current));
  }, [selected, split.enabled, split.activePane, split.left.locked, split.right.locked]);

  const setRatio = useCallback((ratio: number) => {
    setSplit((s) => ({ ...s, ratio }));
    storeSplitRatio(ratio);
  }, []);

  /** Turns split screen on or off; true when it was turned on. */
  const toggle = useCallback((): boolean => {
    const on = !split.enabled;
    storeSplitScreen(on);
    setSplit((s) => ({ ...s, enabled: on }));
    if (on) setRatio(clampSplitRatio(split.ratio));
    return on;
  }, [split.enabled, split.ratio, setRatio]);

  const startDrag = useCallback(
    (e: ReactPointerEvent) => {
      e.preventDefault();
      setDragging(true);
      const onMove = (ev: PointerEvent) => {
        const box = document.querySelector(".split-screen-container")?.getBoundingClientRect();
        if (!box || box.width <= 0) return;
        setRatio(clampSplitRatio(((ev.clientX - box.left) / box.width) * 100));
      };
      const onUp = () => {
        setDragging(false);
        window.removeEventListener("pointermove", onMove);
        window.removeEventListener("pointerup", onUp);
      };
      window.addEventListener("pointermove", onMove);
      window.addEventListener("pointerup", onUp);
    },
    [setRatio],
  );

  const handlers = useMemo(
    () => ({
      setActivePane: (side: PaneSide) => setSplit((s) => ({ ...s, activePane: side })),
      setPaneType: (side: PaneSide, type: PaneType) => setSplit((s) => setPaneType(s, side, type)),
      setPaneItem: (side: PaneSide, itemId: string) => setSplit((s) => setPaneItem(s, side, itemId)),
      setPaneEntity: (side: PaneSide, entityId: string) => setSplit((s) => setPaneEntity(s, side, entityId)),
      toggleLock: (side: PaneSide) => setSplit((s) => toggleLock(s, side)),
      swap: () => setSplit(swapPanes),
      expand: (side: PaneSide) => setRatio(expandedRatio(split.ratio, side)),
      reset: () => setRatio(50),
      placeSelectedItem: (itemId: string) => setSplit((s) => placeSelectedItem(s, itemId)),
    }),
    [setRatio, split.ratio],
  );

  return { split, dragging, toggle, startDrag, ...handlers };
}
