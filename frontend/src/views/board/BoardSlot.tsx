// Where the plot board mounts in the editor pane: shown while the view is
// "board". The view is not built yet; its slot is the empty mount point,
// and the view will read what it shows from the store here.
import { useWorkspace } from "../../state/useWorkspace";

export function BoardSlot() {
  const shown = useWorkspace((s) => s.view === "board");
  return shown ? <div className="view-slot" data-view="board" /> : null;
}
