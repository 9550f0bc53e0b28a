// The one component mounted on the page. For now it holds the data-root
// flow; the workspace layout grows inside it.
import { DataRootDialog } from "./DataRootDialog";
import { useDataRoot } from "./dataRoot";

export function WorkspaceApp() {
  const dataRoot = useDataRoot();
  return (
    <>
      <main className="workspace" />
      {dataRoot.dialogOpen && (
        <DataRootDialog
          dataRoot={dataRoot.dataRoot}
          error={dataRoot.error}
          busy={dataRoot.busy}
          onChoose={() => void dataRoot.chooseDataRoot()}
          onConfirm={() => void dataRoot.confirmDataRoot()}
        />
      )}
    </>
  );
}
