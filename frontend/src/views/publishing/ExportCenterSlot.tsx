// Where the export centre mounts: it reads the open project only while the
// dialog is open, so typing in the manuscript compiles nothing.
import { useWorkspace, useWorkspaceStore } from "../../state/useWorkspace";
import { activeProjectOf } from "../../model/library";
import { ExportCenterDialog } from "./ExportCenterDialog";

export function ExportCenterSlot() {
  const store = useWorkspaceStore();
  const project = useWorkspace((s) => (s.dialogs.exportOpen ? activeProjectOf(s.library) : null));
  if (!project) return null;
  return (
    <ExportCenterDialog
      isOpen
      onClose={() => store.updateDialogs({ exportOpen: false })}
      project={project}
      documents={project.documents}
      binder={project.binder}
    />
  );
}
