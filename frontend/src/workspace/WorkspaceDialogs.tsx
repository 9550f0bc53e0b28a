// The dialogs over the workspace, each open while the store says so: the
// project-name, project-removal, item-removal and backups dialogs, the
// settings slot, the export centre, the import dialog, the data-root dialog
// and, once no data-root choice waits, the first-run guide and after it
// the update dialog. It also runs the removal dialogs' shared countdown.
import { useEffect } from "react";
import { isDesktopHost } from "../host/bridge";
import { STORAGE_KEYS, readFlag } from "../host/storageKeys";
import { activeProjectOf } from "../model/library";
import { cancelItemRemoval, confirmItemRemoval, nextItemRemovalStep } from "../state/binderEdits";
import { chooseDataRoot, confirmDataRoot } from "../state/dataRootFlows";
import {
  closeProjectRemoval,
  confirmProjectNameDialog,
  manualBackup,
  removeProject,
  restoreBackup,
} from "../state/projectFlows";
import { useWorkspace, useWorkspaceStore } from "../state/useWorkspace";
import { BackupsDialog } from "./dialogs/BackupsDialog";
import { DataRootDialog } from "./dialogs/DataRootDialog";
import { ItemRemovalDialog } from "./dialogs/ItemRemovalDialog";
import { ProjectNameDialog } from "./dialogs/ProjectNameDialog";
import { ProjectRemovalDialog } from "./dialogs/ProjectRemovalDialog";
import { SettingsSlot } from "../views/settings/SettingsSlot";
import { UpdateSlot } from "../views/updates/UpdateSlot";
import { ExportCenterSlot } from "../views/publishing/ExportCenterSlot";
import { ImportSlot } from "../views/publishing/ImportSlot";
import { OnboardingSlot } from "../views/onboarding/OnboardingSlot";

export function WorkspaceDialogs() {
  const store = useWorkspaceStore();
  const dialogs = useWorkspace((s) => s.dialogs);
  const dataRoot = useWorkspace((s) => s.dataRoot);
  const title = useWorkspace((s) => activeProjectOf(s.library).title);
  const dirPath = useWorkspace((s) => activeProjectOf(s.library).dirPath);
  const { projectName, projectRemoval, itemRemoval, countdown } = dialogs;
  // Until the desktop's data root is confirmed its dialog is open or about to
  // open (the suggested folder is still being asked for).
  const dataRootPending = dataRoot.dialogOpen || (isDesktopHost() && !readFlag(STORAGE_KEYS.dataRootConfirmed));

  useEffect(() => {
    if (countdown <= 0) return;
    const timer = setTimeout(() => {
      store.updateDialogs({ countdown: Math.max(0, store.getState().dialogs.countdown - 1) });
    }, 1000);
    return () => clearTimeout(timer);
  }, [countdown, store]);

  return (
    <>
      {projectName && (
        <ProjectNameDialog
          mode={projectName.mode}
          value={projectName.value}
          dataRoot={isDesktopHost() ? dataRoot.dataRoot : null}
          onChange={(value) => store.updateDialogs({ projectName: { ...projectName, value } })}
          onConfirm={() => void confirmProjectNameDialog(store)}
          onClose={() => store.updateDialogs({ projectName: null })}
        />
      )}
      {projectRemoval && (
        <ProjectRemovalDialog
          request={projectRemoval}
          countdown={countdown}
          onClose={() => closeProjectRemoval(store)}
          onConfirm={() => {
            closeProjectRemoval(store);
            void removeProject(store, projectRemoval.projectId);
          }}
        />
      )}
      {itemRemoval && (
        <ItemRemovalDialog
          removal={itemRemoval}
          projectTitle={title}
          countdown={countdown}
          onCancel={() => cancelItemRemoval(store)}
          onAdvance={() => nextItemRemovalStep(store)}
          onConfirm={() => confirmItemRemoval(store)}
        />
      )}
      {dialogs.backupsOpen && dirPath && (
        <BackupsDialog
          dirPath={dirPath}
          backups={dialogs.backups}
          backingUp={dialogs.backingUp}
          manualBackups={dialogs.manualBackups}
          onClose={() => store.updateDialogs({ backupsOpen: false })}
          onBackupNow={() => void manualBackup(store)}
          onRestore={(entry) => void restoreBackup(store, entry)}
        />
      )}
      <SettingsSlot />
      <ExportCenterSlot />
      <ImportSlot />
      {dataRoot.dialogOpen && (
        <DataRootDialog
          dataRoot={dataRoot.dataRoot}
          error={dataRoot.error}
          busy={dataRoot.busy}
          onChoose={() => void chooseDataRoot(store)}
          onConfirm={() => void confirmDataRoot(store)}
        />
      )}
      {/* One modal at a time at a first start: the data-root choice, then
          the guide, then the update offer, each once the one before has
          closed (an offer waiting meanwhile keeps its place). */}
      {!dataRootPending && <OnboardingSlot />}
      {!dataRootPending && !dialogs.onboardingOpen && <UpdateSlot />}
    </>
  );
}
