// Where the writing tracker mounts in the editor pane: shown in the
// "tracker" view and for any view value no other view takes. The tracker is
// not built yet; its slot is the empty mount point, and the tracker will
// read what it shows from the store here.
import { useWorkspace } from "../../state/useWorkspace";

const OTHER_VIEWS: readonly string[] = ["write", "board", "outline", "timeline", "bible"];

export function TrackerSlot() {
  const shown = useWorkspace((s) => !OTHER_VIEWS.includes(s.view));
  return shown ? <div className="view-slot" data-view="tracker" /> : null;
}
