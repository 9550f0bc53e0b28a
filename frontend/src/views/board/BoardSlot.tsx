// Where the plot board mounts in the editor pane: shown while the view is
// "board", with what it shows taken from the store. The board's items are
// derived from the binder only, so typing elsewhere never rebuilds them.
import { useCallback, useMemo } from "react";
import { boardItems } from "../../model/derived";
import { addChapter, reorderItems } from "../../model/projectEdits";
import type { BinderItem } from "../../model/records";
import { selectActiveProject, useWorkspace, useWorkspaceStore } from "../../state/useWorkspace";
import { PlotBoardView } from "./PlotBoardView";

export function BoardSlot() {
  const shown = useWorkspace((s) => s.view === "board");
  return shown ? <BoardContent /> : null;
}

function BoardContent() {
  const store = useWorkspaceStore();
  const binder = useWorkspace((s) => selectActiveProject(s).binder);
  const documents = useWorkspace((s) => selectActiveProject(s).documents);
  const selectedItemId = useWorkspace((s) => selectActiveProject(s).selectedItemId);
  const items = useMemo(() => boardItems({ binder }), [binder]);
  const wordsByItem = useMemo(() => {
    const words = new Map<string, number>();
    for (const doc of documents) if (!words.has(doc.binderItemId)) words.set(doc.binderItemId, store.documentWords.of(doc));
    return words;
  }, [documents, store]);
  const wordsOf = useCallback((id: string) => wordsByItem.get(id) ?? 0, [wordsByItem]);

  return (
    <div className="view-slot" data-view="board">
      <PlotBoardView
        boardItems={items}
        wordsOf={wordsOf}
        selectedItemId={selectedItemId}
        onAddChapter={() => store.edit((p) => addChapter(p))}
        onSelectItem={store.selectBinderItem}
        onReorderItems={(order: BinderItem[], movedId: string) => store.edit((p) => reorderItems(p, order, movedId))}
      />
    </div>
  );
}
