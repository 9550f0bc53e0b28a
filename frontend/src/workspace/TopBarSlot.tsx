// The top bar on the store: what it shows, and where each of its buttons
// leads.
import { activeProjectOf } from "../model/library";
import { addSnapshot } from "../model/projectEdits";
import { addEntityAndShow } from "../state/binderEdits";
import { downloadProjectJson } from "../state/projectFlows";
import { selectActiveProject, useWorkspace, useWorkspaceStore } from "../state/useWorkspace";
import { TopBar } from "./TopBar";

export function TopBarSlot() {
  const store = useWorkspaceStore();
  const project = useWorkspace(selectActiveProject);
  const query = useWorkspace((s) => s.query);
  const view = useWorkspace((s) => s.view);
  const searchResults = useWorkspace((s) => s.searchResults);
  const zenMode = useWorkspace((s) => s.zenMode);
  const splitScreen = useWorkspace((s) => s.split.enabled);
  return (
    <TopBar
      project={project}
      query={query}
      view={view}
      searchResults={searchResults}
      isZenMode={zenMode}
      isSplitScreen={splitScreen}
      onQueryChange={store.setQuery}
      onViewChange={store.setView}
      onSelectResult={store.openSearchResult}
      onAddEntity={() => addEntityAndShow(store, "character")}
      onAddSnapshot={() => store.edit(addSnapshot)}
      onExportTxt={() => store.updateDialogs({ exportOpen: true })}
      onSaveProject={() => void store.saver.saveNow()}
      onExportProjectJson={() => downloadProjectJson(activeProjectOf(store.getState().library))}
      onZenModeToggle={() => store.setZenMode(!store.getState().zenMode)}
      onToggleSplitScreen={store.toggleSplitScreen}
      onToggleInspector={store.toggleInspector}
      onOpenSystemSettings={() => store.updateDialogs({ settingsOpen: true })}
    />
  );
}
