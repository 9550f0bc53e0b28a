// Snapshots in the workspace: store -> panel props. The slot reads only the
// selected chapter's document id and the snapshot list, so typing in the
// chapter does not render it; the current text is read when a compare opens
// and, while the history browser is open, by the browser itself.
import { useEffect, useMemo, useState } from "react";
import { activeProjectOf } from "../../model/library";
import { addSnapshot, restoreSnapshot } from "../../model/projectEdits";
import type { DiffRun, ProjectState, Snapshot } from "../../model/records";
import { confirm } from "../../host/notify";
import { STORAGE_KEYS, readFlag } from "../../host/storageKeys";
import { useWorkspace, useWorkspaceStore } from "../../state/useWorkspace";
import type { WorkspaceState } from "../../state/workspaceStore";
import { quickCompareRuns } from "./diffLines";
import { CURRENT } from "./historySides";
import { HistoryBrowser } from "./HistoryBrowser";
import type { CompareMode } from "./HistoryBrowser";
import { QuickCompareDialog } from "./QuickCompareDialog";
import { SnapshotsPanel } from "./SnapshotsPanel";
import { newestSnapshot } from "./snapshotWords";
import "./snapshots.css";

function selectedDocument(project: ProjectState) {
  const item = project.binder.find((i) => i.id === project.selectedItemId);
  return item ? project.documents.find((doc) => doc.binderItemId === item.id) : undefined;
}

const selectDocumentId = (s: WorkspaceState) => selectedDocument(activeProjectOf(s.library))?.id;
const selectAllSnapshots = (s: WorkspaceState) => activeProjectOf(s.library).snapshots;

export function SnapshotsSlot() {
  const store = useWorkspaceStore();
  const documentId = useWorkspace(selectDocumentId);
  const allSnapshots = useWorkspace(selectAllSnapshots);
  const snapshots = useMemo(
    () => (documentId ? allSnapshots.filter((snap) => snap.documentId === documentId) : []),
    [allSnapshots, documentId],
  );
  const [quick, setQuick] = useState<{ title: string; runs: DiffRun[] } | null>(null);
  const [browserOpen, setBrowserOpen] = useState(false);
  const [base, setBase] = useState(CURRENT);
  const [compared, setCompared] = useState("");
  const [mode, setMode] = useState<CompareMode>("split");

  const newest = newestSnapshot(snapshots);
  useEffect(() => {
    if (compared === "" && newest) setCompared(newest.id);
  }, [compared, newest]);

  const compare = (snapshot: Snapshot) => {
    const doc = selectedDocument(activeProjectOf(store.getState().library));
    if (!doc) return;
    setQuick({
      title: snapshot.title,
      runs: quickCompareRuns(snapshot.content, doc.content),
    });
  };

  const restore = (snapshot: Snapshot) => {
    // Only a snapshot still in the project may be written back: one dropped
    // by the cap meanwhile must not replace the chapter's text.
    const project = activeProjectOf(store.getState().library);
    const kept = project.snapshots.find((snap) => snap.id === snapshot.id);
    if (!kept) return;
    if (!confirm("确定要将当前正文彻底恢复为快照版本「" + kept.title + "」吗？")) return;
    store.edit((p) => restoreSnapshot(p, kept));
    setBrowserOpen(false);
  };

  return (
    <>
      <SnapshotsPanel
        snapshots={snapshots}
        onAdd={() => store.edit(addSnapshot)}
        onOpenBrowser={() => setBrowserOpen(true)}
        onCompare={compare}
        onRestore={restore}
      />
      {quick && <QuickCompareDialog snapshotTitle={quick.title} runs={quick.runs} onClose={() => setQuick(null)} />}
      {browserOpen && (
        <OpenHistoryBrowser
          snapshots={snapshots}
          base={base}
          compared={compared}
          mode={mode}
          onBaseChange={setBase}
          onComparedChange={setCompared}
          onModeChange={setMode}
          onRestore={restore}
          onClose={() => setBrowserOpen(false)}
        />
      )}
    </>
  );
}

const selectCurrentText = (s: WorkspaceState) => selectedDocument(activeProjectOf(s.library)) ?? null;

/** The browser with the chapter's current text, read only while it is open. */
function OpenHistoryBrowser(props: Omit<Parameters<typeof HistoryBrowser>[0], "current" | "firstLineIndent">) {
  const doc = useWorkspace(selectCurrentText);
  const current = useMemo(() => (doc ? { content: doc.content, updatedAt: doc.updatedAt } : null), [doc]);
  const [firstLineIndent] = useState(() => readFlag(STORAGE_KEYS.editorFirstLineIndent));
  return <HistoryBrowser {...props} current={current} firstLineIndent={firstLineIndent} />;
}
