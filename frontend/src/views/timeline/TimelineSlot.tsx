// Where the timeline mounts in the editor pane: shown while the view is
// "timeline". The view is not built yet; its slot is the empty mount point,
// and the view will read what it shows from the store here.
import { useWorkspace } from "../../state/useWorkspace";

export function TimelineSlot() {
  const shown = useWorkspace((s) => s.view === "timeline");
  return shown ? <div className="view-slot" data-view="timeline" /> : null;
}
