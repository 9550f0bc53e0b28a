// The update dialog over the workspace, fed from the store's update state,
// behind an error boundary: whatever the service sends, a fault in the
// dialog closes it instead of blanking the window.
import { Component, type ReactNode } from "react";
import { isDesktopHost } from "../../host/bridge";
import { useWorkspace, useWorkspaceStore } from "../../state/useWorkspace";
import { UpdateDialog } from "./UpdateDialog";
import { closeUpdateDialog, openDownloadCenter, runInstall } from "./updateFlows";

class DialogBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  componentDidCatch(error: unknown) {
    console.error("更新对话框出错：", error);
  }
  render() {
    return this.state.failed ? null : this.props.children;
  }
}

export function UpdateSlot() {
  const store = useWorkspaceStore();
  const updates = useWorkspace((s) => s.updates);
  return (
    <DialogBoundary>
      <UpdateDialog
        isOpen={updates.dialogOpen}
        update={updates.info}
        isInstalling={updates.installing}
        installMessage={updates.installMessage}
        installError={updates.installError}
        desktopHost={isDesktopHost()}
        onClose={() => closeUpdateDialog(store)}
        onDownload={() => void runInstall(store)}
        onOpenDownloadCenter={() => openDownloadCenter(store)}
      />
    </DialogBoundary>
  );
}
