// The one component mounted on the page. It creates the workspace store,
// starts what runs beside the page (saves, reloads, backups, search) and
// lays out the regions: top bar, binder sidebar, editor pane, inspector,
// zen dock and dialogs. Each region reads the store itself.
import { useEffect, useState } from "react";
import type { CSSProperties } from "react";
// The page's stylesheets in their cascade order, which decides between
// equally specific rules: the dialogs', the sidebar's, the top bar's, the
// editor's, the find bar's, then the layout. Each region also imports its
// own, later; the first import fixes the place.
import "./dialogs/DataRootDialog.css";
import "./dialogs/itemRemovalDialog.css";
import "./binderSidebar.css";
import "./topBar.css";
import "../editor/editor.css";
import "../editor/manuscriptPane.css";
import "../editor/findReplaceBar.css";
import "./layout.css";
import { editorFontStack } from "../model/workspaceModel";
import { loadActiveProjectEarly } from "../state/projectFlows";
import { startWorkspace } from "../state/startWorkspace";
import { WorkspaceStoreProvider, useWorkspace } from "../state/useWorkspace";
import { createWorkspaceStore } from "../state/workspaceStore";
import { startUpdateCheck } from "../views/updates/updateFlows";
import { BinderSidebarSlot } from "./BinderSidebarSlot";
import { DownloadNotice } from "./DownloadNotice";
import { EditorArea } from "./EditorArea";
import { StorageWarning } from "./StorageWarning";
import { TopBarSlot } from "./TopBarSlot";
import { WorkspaceDialogs } from "./WorkspaceDialogs";
import { ZenDock } from "./ZenDock";
import { InspectorSlot } from "../views/inspector/InspectorSlot";
import { installDiagnosticsCapture } from "../views/diagnostics/diagnosticsLog";

export function WorkspaceApp() {
  const [store] = useState(() => {
    const created = createWorkspaceStore();
    // The active book is read while the workspace draws for the first time.
    loadActiveProjectEarly(created);
    return created;
  });
  useEffect(() => installDiagnosticsCapture(), []);
  useEffect(() => startWorkspace(store), [store]);
  useEffect(() => startUpdateCheck(store), [store]);
  return (
    <WorkspaceStoreProvider value={store}>
      <WorkspaceLayout />
    </WorkspaceStoreProvider>
  );
}

function WorkspaceLayout() {
  const inspectorOpen = useWorkspace((s) => s.inspectorOpen);
  const zenMode = useWorkspace((s) => s.zenMode);
  const zenTheme = useWorkspace((s) => s.zenTheme);
  const editorPrefs = useWorkspace((s) => s.editorPrefs);

  const rootClass =
    "app-shell" + (inspectorOpen ? "" : " inspector-collapsed") + (zenMode ? " zen-active zen-theme-" + zenTheme : "");
  const rootStyle = {
    "--editor-font-family": editorFontStack(editorPrefs.font),
    "--editor-font-size": editorPrefs.fontSize,
    "--editor-line-height": editorPrefs.lineHeight,
  } as CSSProperties;

  return (
    <main className={rootClass} style={rootStyle}>
      <TopBarSlot />
      <StorageWarning />
      <div className="workspace-grid">
        <BinderSidebarSlot />
        <EditorArea />
        {inspectorOpen && (
          <aside className="inspector-slot" aria-label="检查器">
            <InspectorSlot />
          </aside>
        )}
      </div>
      {zenMode && <ZenDock />}
      <WorkspaceDialogs />
      <DownloadNotice />
    </main>
  );
}
