// Where the writing tracker mounts in the editor pane: shown in the
// "tracker" view and for any view value no other view takes. Each display
// reads the stored goal and fixes today anew; the figures follow the
// project's daily counts and documents while it is shown.
import { useMemo, useState } from "react";
import { STORAGE_KEYS, readText, writeText } from "../../host/storageKeys";
import { selectActiveProject, useWorkspace, useWorkspaceStore } from "../../state/useWorkspace";
import { bookTotal, historyTotal, readGoal } from "./trackerFigures";
import { WritingTracker } from "./WritingTracker";

const OTHER_VIEWS: readonly string[] = ["write", "board", "outline", "timeline", "bible"];
const NO_COUNTS: Record<string, number> = {};

export function TrackerSlot() {
  const shown = useWorkspace((s) => !OTHER_VIEWS.includes(s.view));
  return shown ? (
    <div className="view-slot" data-view="tracker">
      <ConnectedTracker />
    </div>
  ) : null;
}

function ConnectedTracker() {
  const { documentWords } = useWorkspaceStore();
  const counts = useWorkspace((s) => selectActiveProject(s).dailyWordCounts ?? NO_COUNTS);
  const binder = useWorkspace((s) => selectActiveProject(s).binder);
  const documents = useWorkspace((s) => selectActiveProject(s).documents);
  const [today] = useState(() => new Date());
  const [goal, setGoal] = useState(() => readGoal(readText(STORAGE_KEYS.dailyGoal)));
  const bookWords = useMemo(() => bookTotal({ binder, documents }, documentWords.of), [binder, documents, documentWords]);
  const historyWords = useMemo(() => historyTotal(counts), [counts]);
  return (
    <WritingTracker
      dailyWordCounts={counts}
      bookWords={bookWords}
      historyWords={historyWords}
      goal={goal}
      today={today}
      onGoalChange={(next) => {
        setGoal(next);
        writeText(STORAGE_KEYS.dailyGoal, String(next));
      }}
    />
  );
}
