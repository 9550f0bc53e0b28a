// Where the story bible mounts in the editor pane: shown while the view is
// "bible". The view is not built yet; its slot is the empty mount point,
// and the view will read what it shows from the store here.
import { useWorkspace } from "../../state/useWorkspace";

export function BibleSlot() {
  const shown = useWorkspace((s) => s.view === "bible");
  return shown ? <div className="view-slot" data-view="bible" /> : null;
}
