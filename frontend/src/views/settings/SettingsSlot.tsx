// The settings dialog fed from the workspace store. Mounted for the life of
// the workspace; the store's flag only shows or hides it.
import { isDesktopHost, openUrl } from "../../host/bridge";
import { activeProjectOf } from "../../model/library";
import { chooseDataRoot } from "../../state/dataRootFlows";
import { moveActiveProjectToDataRoot } from "../../state/projectFlows";
import { useWorkspace, useWorkspaceStore } from "../../state/useWorkspace";
import { restartOnboarding } from "../onboarding/onboardingFlows";
import { UPDATE_ORIGIN } from "../updates/version";
import { SettingsDialog } from "./SettingsDialog";

export function SettingsSlot() {
  const store = useWorkspaceStore();
  const open = useWorkspace((s) => s.dialogs.settingsOpen);
  const dataRoot = useWorkspace((s) => s.dataRoot.dataRoot);
  const title = useWorkspace((s) => activeProjectOf(s.library).title);
  const author = useWorkspace((s) => activeProjectOf(s.library).author);
  const target = useWorkspace((s) => activeProjectOf(s.library).targetWordCount);
  const dirPath = useWorkspace((s) => activeProjectOf(s.library).dirPath);
  const prefs = useWorkspace((s) => s.editorPrefs);
  const close = () => store.updateDialogs({ settingsOpen: false });

  return (
    <SettingsDialog
      open={open}
      onClose={close}
      projectTitle={title}
      desktopHost={isDesktopHost()}
      onOpenWebsite={() => void openUrl(UPDATE_ORIGIN + "/")}
      profile={{
        author,
        targetWordCount: target,
        font: prefs.font,
        fontSize: prefs.fontSize,
        lineHeight: prefs.lineHeight,
        onAuthorChange: (value) => store.edit((p) => ({ ...p, author: value })),
        onTargetChange: (value) => store.edit((p) => ({ ...p, targetWordCount: value })),
        onFontChange: (value) => store.setEditorPref("font", value),
        onFontSizeChange: (value) => store.setEditorPref("fontSize", value),
        onLineHeightChange: (value) => store.setEditorPref("lineHeight", value),
        onResetGuide: () => {
          restartOnboarding(store);
          close();
        },
      }}
      storage={{
        dataRoot,
        dirPath,
        onChooseDataRoot: () => void chooseDataRoot(store),
        onMoveProject: () => void moveActiveProjectToDataRoot(store),
      }}
    />
  );
}
