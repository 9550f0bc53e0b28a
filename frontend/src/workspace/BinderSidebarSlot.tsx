// The binder sidebar on the store: the library and the active project with
// their word counts, and the project and outline operations behind its
// buttons and its context menu.
import { useDeferredValue, useMemo } from "react";
import { activeItemOf, documentOf, filteredBinder, itemWordCounts, totalWords } from "../model/derived";
import * as edits from "../model/projectEdits";
import {
  askToRenameItem,
  startItemRemoval,
} from "../state/binderEdits";
import {
  createProjectInChosenFolder,
  importSampleProject,
  openFolderProject,
  openProjectNameDialog,
  openProjectRemoval,
  showBackups,
  switchProject,
} from "../state/projectFlows";
import { useWorkspace, useWorkspaceStore } from "../state/useWorkspace";
import type { WorkspaceStore } from "../state/workspaceStore";
import { activeProjectOf, typedProjects } from "../model/library";
import type { ProjectLibrary } from "../model/records";
import { activeTextsAccess } from "../state/folderReads";
import type { BinderMenuActions } from "./BinderContextMenu";
import { BinderSidebar } from "./BinderSidebar";

/** The outline edits of the sidebar's header and of the context menu. */
function outlineActions(store: WorkspaceStore): Required<BinderMenuActions> & { onAddVolume: () => void } {
  return {
    onAddVolume: () => store.edit(edits.addVolume),
    onAddScene: (ref) => store.edit((p) => edits.addScene(p, ref)),
    onAddChapter: (ref) => store.edit((p) => edits.addChapter(p, ref)),
    onAddNote: () => store.edit(edits.addNote),
    onRenameItem: (id) => askToRenameItem(store, id),
    onDuplicateItem: (id) => store.edit((p) => edits.duplicateItem(p, id)),
    onMoveItem: (id, direction) => store.edit((p) => edits.moveItem(p, id, direction)),
    onSetItemStatus: (id, status) => store.edit((p) => edits.setItemStatus(p, id, status)),
    onToggleIncludeInCompile: (id) => store.edit((p) => edits.toggleIncludeInCompile(p, id)),
    onDeleteItem: (id) => startItemRemoval(store, id),
  };
}

/**
 * The library the sidebar shows. Each key typed changes the library; the
 * sidebar (a long book's outline with every item's count) takes a key's
 * text in a render of its own after the key's frame, so the key's own render
 * leaves it as it was. Any other change (a selection, an outline edit, a
 * switch) shows at once.
 */
function useSidebarLibrary(): ProjectLibrary {
  const library = useWorkspace((s) => s.library);
  const deferred = useDeferredValue(library);
  return deferred !== library && typedProjects(deferred, library) !== null ? deferred : library;
}

export function BinderSidebarSlot() {
  const store = useWorkspaceStore();
  const library = useSidebarLibrary();
  const query = useWorkspace((s) => s.query);
  const project = activeProjectOf(library);
  const { documentWords } = store;

  // The counts read only the binder and the documents: other edits keep them.
  const wordCounts = useMemo(() => {
    const counts = itemWordCounts(project, documentWords.of);
    documentWords.forgetOthers(project.documents);
    return counts;
  }, [project.binder, project.documents, documentWords]);
  const projectWords = useMemo(() => totalWords(project, documentWords.of), [project.documents, documentWords]);
  const activeDocument = documentOf(project, activeItemOf(project)?.id);
  const selectedWords = activeDocument ? documentWords.of(activeDocument) : 0;
  const binderShown = useMemo(() => filteredBinder(project, query), [project, query]);
  const actions = useMemo(() => outlineActions(store), [store]);
  // A folder book not yet read holds no texts: no count of it is shown.
  const countsKnown = useWorkspace((s) => activeTextsAccess(s.library, s.folderReads).kind === "open");

  return useMemo(
    () => (
      <BinderSidebar
        library={library}
        project={project}
        filteredBinder={binderShown}
        itemWordCounts={countsKnown ? wordCounts : null}
        selectedWords={countsKnown ? selectedWords : null}
        totalWords={countsKnown ? projectWords : null}
        onSwitchProject={(id) => void switchProject(store, id)}
        onRenameProject={() => openProjectNameDialog(store, "rename")}
        onDeleteProject={(id) => openProjectRemoval(store, id)}
        onAddProject={() => openProjectNameDialog(store, "create")}
        onOpenDirectory={() => void openFolderProject(store)}
        onCreateDirectoryProject={() => void createProjectInChosenFolder(store)}
        onImportSampleProject={() => void importSampleProject(store)}
        onShowBackups={() => void showBackups(store)}
        onSelectItem={store.selectBinderItem}
        onImportNovelClick={() => store.updateDialogs({ importOpen: true })}
        {...actions}
      />
    ),
    [store, library, project, binderShown, wordCounts, selectedWords, projectWords, actions, countsKnown],
  );
}
