// The editor pane: the find-and-replace bar over every view, the writing
// view (one manuscript pane, or two split panes) and the slots of the other
// views. It also owns the window's keyboard shortcuts, since the find bar's
// state lives here.
import { useEffect, useLayoutEffect, useRef } from "react";
import { documentOf } from "../model/derived";
import { retitleItem, setItemText, updateItem } from "../model/projectEdits";
import {
  expandedRatio,
  setPaneEntity,
  setPaneItem,
  setPaneType,
  swapPanes,
  toggleLock,
  type PaneSide,
} from "../model/splitState";
import type { WorkspaceView } from "../model/view";
import { FindReplaceBar } from "../editor/FindReplaceBar";
import { ManuscriptPane, type ManuscriptPaneHandle } from "../editor/ManuscriptPane";
import { NO_PANE_SEARCH, useFindReplace } from "../editor/useFindReplace";
import { selectActiveProject, useWorkspace, useWorkspaceStore } from "../state/useWorkspace";
import { activeTextsAccess } from "../state/folderReads";
import { readActiveFolderAgain } from "../state/projectFlows";
import { BibleSlot } from "../views/bible/BibleSlot";
import { EntityReferenceCard } from "../views/bible/EntityReferenceCard";
import { BoardSlot } from "../views/board/BoardSlot";
import { OutlineSlot } from "../views/outline/OutlineSlot";
import { TimelineSlot } from "../views/timeline/TimelineSlot";
import { TrackerSlot } from "../views/tracker/TrackerSlot";
import { FolderReadNotice } from "./FolderReadNotice";
import { SplitPaneContent, paneTitle } from "./SplitPaneContent";
import { SplitScreenBar } from "./SplitScreenBar";
import { useShortcuts } from "./useShortcuts";
import { useSplitScreen } from "./useSplitScreen";

const otherSide = (side: PaneSide): PaneSide => (side === "left" ? "right" : "left");

export function EditorArea() {
  const store = useWorkspaceStore();
  const view = useWorkspace((s) => s.view);
  const project = useWorkspace(selectActiveProject);
  const saveStatus = useWorkspace((s) => s.save.status);
  const saveFailure = useWorkspace((s) => s.save.failure);
  const lastSavedAt = useWorkspace((s) => s.save.lastSavedAt);
  const lineHeight = useWorkspace((s) => s.editorPrefs.lineHeight);
  const { split, dragging, startDrag } = useSplitScreen(project);
  const selectedItemId = project.selectedItemId;
  // A folder book not yet read from its folder: every view would show its
  // placeholders as the book (empty chapters, counts of 0), and the editor
  // would take keys the folder's answer then drops. The notice stands in
  // for all of them until then; no editor is there to take a key.
  const textsAccess = useWorkspace((s) => activeTextsAccess(s.library, s.folderReads));

  // Another project, view or chapter starts at its top: the view's region
  // and the manuscript's own scrolling area are kept across them.
  const viewScroll = useRef<HTMLDivElement | null>(null);
  useLayoutEffect(() => {
    const region = viewScroll.current;
    if (!region) return;
    region.scrollTop = 0;
    region.scrollLeft = 0;
    for (const inner of region.querySelectorAll(".manuscript-scroll")) inner.scrollTop = 0;
  }, [project.id, view]);
  // Without split screen a newly selected chapter starts at its top too (a
  // split half keeps its place: it may be locked to another chapter).
  useLayoutEffect(() => {
    if (split.enabled) return;
    viewScroll.current?.querySelector(".manuscript-scroll")?.scrollTo({ top: 0 });
  }, [selectedItemId, split.enabled]);
  const { documentWords } = store;

  const writingPane = useRef<ManuscriptPaneHandle | null>(null);
  useEffect(() => {
    store.writingPane.current = {
      applyDiffToSelection: (oldText, newText) => writingPane.current?.applyDiffToSelection(oldText, newText),
    };
    return () => {
      store.writingPane.current = null;
    };
  }, [store]);
  const findReplace = useFindReplace({ project, selectItem: store.selectBinderItem, edit: store.edit, writingPane });

  // Find marks never follow into zen mode or the split screen: entering
  // either closes the bar. The split halves never get marks at all, since
  // the bar counts and replaces in the writing view's single pane.
  const zenMode = useWorkspace((s) => s.zenMode);
  const { close: closeFind } = findReplace;
  useEffect(() => {
    if (zenMode || split.enabled) closeFind();
  }, [zenMode, split.enabled]); // closeFind only sets state: running on its change would close a bar opened in zen mode

  useShortcuts({
    save: () => void store.saver.saveNow(),
    toggleFind: findReplace.toggleOpen,
    findOpen: findReplace.find.open,
    zenMode: () => store.getState().zenMode,
    closeFind: findReplace.close,
    leaveZen: () => store.setZenMode(false),
  });

  /**
   * The manuscript pane of an item: the writing view's own pane (side null),
   * or the compact pane of one split-screen half. A split pane's edits make
   * its half the active one, and its entity selection also reaches the other
   * half when that one shows entities.
   */
  const manuscriptPane = (itemId: string | null, side: PaneSide | null) => {
    const item = project.binder.find((i) => i.id === itemId);
    const doc = documentOf(project, item?.id);
    return (
      <ManuscriptPane
        ref={side === null ? writingPane : undefined}
        compact={side !== null}
        selectedItem={item}
        content={doc?.content ?? ""}
        selectedWords={doc ? documentWords.of(doc) : 0}
        lastSavedAt={lastSavedAt}
        saveStatus={saveStatus}
        saveFailure={saveFailure}
        onTitleChange={(title) => {
          if (!item) return;
          store.edit((p) => (side === null ? updateItem(p, item.id, { title }) : retitleItem(p, item.id, title)));
        }}
        onContentChange={(text) => {
          if (!item) return;
          if (side !== null) store.updateSplit((s) => (s.activePane === side ? s : { ...s, activePane: side }));
          store.edit((p) => setItemText(p, item.id, text, new Date(), documentWords.of));
        }}
        storyEntities={project.storyEntities}
        onSelectEntity={(id) => {
          store.selectEntity(id);
          if (side === null) return;
          const other = otherSide(side);
          if (store.getState().split[other].type === "entity") store.updateSplit((s) => setPaneEntity(s, other, id));
        }}
        onViewChange={(next) => store.setView(next as WorkspaceView)}
        onSelectionTextChange={store.setSelectedText}
        editorLineHeight={lineHeight}
        onLineHeightChange={(value) => store.setEditorPref("lineHeight", value)}
        {...(side === null ? findReplace.paneSearchProps(item?.id ?? null) : NO_PANE_SEARCH)}
      />
    );
  };
  const halfContent = (side: PaneSide) => (
    <SplitPaneContent
      pane={split[side]}
      project={project}
      renderDocument={(itemId) => manuscriptPane(itemId, side)}
      renderEntity={(entityId) => (
        <EntityReferenceCard
          storyEntities={project.storyEntities}
          selectedEntityId={entityId}
          onSelectEntity={(id) => store.updateSplit((s) => setPaneEntity(s, side, id))}
        />
      )}
      onSelectOutlineItem={(id) => store.updateSplit((s) => setPaneItem(s, side, id))}
      onSynopsisChange={(id, synopsis) =>
        store.updateActiveProject((p) => ({
          ...p,
          binder: p.binder.map((i) => (i.id === id ? { ...i, synopsis } : i)),
        }))
      }
    />
  );

  return (
    <section className={"editor-pane view-" + view}>
      <FindReplaceBar {...findReplace.barProps} />
      <div className="view-scroll" ref={viewScroll}>
        {textsAccess.kind !== "open" ? (
          <FolderReadNotice
            title={project.title}
            dirPath={project.dirPath ?? ""}
            access={textsAccess}
            onReadAgain={() => void readActiveFolderAgain(store)}
          />
        ) : (
          <>
            {view === "write" && !split.enabled && manuscriptPane(project.selectedItemId, null)}
            {view === "write" && split.enabled && (
              <SplitScreenBar
                activePane={split.activePane}
                leftPaneType={split.left.type}
                rightPaneType={split.right.type}
                leftPaneLocked={split.left.locked}
                rightPaneLocked={split.right.locked}
                leftPaneTitle={paneTitle(split.left, project)}
                rightPaneTitle={paneTitle(split.right, project)}
                splitRatio={split.ratio}
                isDraggingSplit={dragging}
                onSetActivePane={(side) => store.updateSplit((s) => (s.activePane === side ? s : { ...s, activePane: side }))}
                onSetLeftPaneType={(type) => store.updateSplit((s) => setPaneType(s, "left", type))}
                onSetRightPaneType={(type) => store.updateSplit((s) => setPaneType(s, "right", type))}
                onToggleLeftLock={() => store.updateSplit((s) => toggleLock(s, "left"))}
                onToggleRightLock={() => store.updateSplit((s) => toggleLock(s, "right"))}
                onSwapPanes={() => store.updateSplit(swapPanes)}
                onExpandPane={(side) => store.setSplitRatio(expandedRatio(store.getState().split.ratio, side))}
                onResetSplit={() => store.setSplitRatio(50)}
                onStartDrag={startDrag}
                renderPaneContent={halfContent}
              />
            )}
            <BoardSlot />
            <OutlineSlot />
            <TimelineSlot />
            <BibleSlot />
            <TrackerSlot />
          </>
        )}
      </div>
    </section>
  );
}
