// The warning under the top bar while local storage refuses the library.
import { activeProjectOf } from "../model/library";
import { isFolderProject } from "../model/paths";
import { storageWarningText } from "../model/storageWarning";
import { useWorkspace } from "../state/useWorkspace";

export function StorageWarning() {
  const refused = useWorkspace((s) => s.save.storageRefused);
  const write = useWorkspace((s) => s.libraryWrite);
  const library = useWorkspace((s) => s.library);
  if (!refused || write.stored) return null;
  const activeIsFolder = isFolderProject(activeProjectOf(library).dirPath);
  return (
    <div className="storage-warning" role="alert">
      {storageWarningText(library, write, activeIsFolder)}
    </div>
  );
}
