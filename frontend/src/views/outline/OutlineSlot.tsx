// Where the outline table mounts in the editor pane: shown while the view is
// "outline". The view is not built yet; its slot is the empty mount point,
// and the view will read what it shows from the store here.
import { useWorkspace } from "../../state/useWorkspace";

export function OutlineSlot() {
  const shown = useWorkspace((s) => s.view === "outline");
  return shown ? <div className="view-slot" data-view="outline" /> : null;
}
