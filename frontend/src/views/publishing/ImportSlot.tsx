// Where the import dialog mounts. It stays mounted while closed, so a second
// opening shows what the writer chose before.
import { takeImportedProject } from "../../state/importFlows";
import { useWorkspace, useWorkspaceStore } from "../../state/useWorkspace";
import { ImportDialog } from "./ImportDialog";

export function ImportSlot() {
  const store = useWorkspaceStore();
  const isOpen = useWorkspace((s) => s.dialogs.importOpen);
  return (
    <ImportDialog
      isOpen={isOpen}
      onClose={() => store.updateDialogs({ importOpen: false })}
      onImportComplete={(project) => takeImportedProject(store, project)}
    />
  );
}
