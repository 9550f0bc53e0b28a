// The one component mounted on the page: it owns the project library and
// every workspace state, lays out the top bar, the binder sidebar, the editor
// pane with the current view and the inspector, and wires their callbacks.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { CSSProperties } from "react";
import type { BackupEntry, StoryEntity } from "../model/records";
import { DataRootDialog } from "./dialogs/DataRootDialog";
import { useDataRoot } from "../state/dataRootFlows";
import { editorFontStack } from "../model/workspaceModel";
import { STORAGE_KEYS, readText, writeText } from "../host/storageKeys";
import { activeProjectOf } from "../model/library";
import type { ProjectChange } from "../model/library";
import { useLibraryStore } from "./useLibraryStore";
import * as ops from "../state/projectFlows";
import type { OpsContext } from "../state/projectFlows";
import { requestProjectRemoval } from "../model/projectRemoval";
import type { RemovalRequest } from "../model/projectRemoval";
import { activeItemOf, documentOf, filteredBinder, itemWordCounts, totalWords } from "../model/derived";
import { useWorkspaceSearch } from "./useWorkspaceSearch";
import { useSplitScreen } from "./useSplitScreen";
import { useShortcuts } from "./useShortcuts";
import { usePeriodicBackup } from "./usePeriodicBackup";
import { useCountdown } from "./useCountdown";
import { readEditorPrefs, readZenMode, readZenTheme, storeEditorPref, storeZenMode, storeZenTheme } from "../host/preferences";
import type { ZenTheme } from "../host/preferences";
import { readAiSettings, writeAiSettingsAtStart } from "../host/aiSettings";
import { retitleItem, setItemText, updateItem } from "../model/projectEdits";
import { DocumentWordCounts } from "../model/documentWords";
import { useBinderEdits } from "./useBinderEdits";
import { ZenDock } from "./ZenDock";
import { SplitPaneContent, paneTitle } from "./SplitPaneContent";
import type { PaneSide } from "../model/splitState";
import { ProjectNameDialog } from "./dialogs/ProjectNameDialog";
import type { ProjectNameMode } from "./dialogs/ProjectNameDialog";
import { ProjectRemovalDialog } from "./dialogs/ProjectRemovalDialog";
import { BackupsDialog } from "./dialogs/BackupsDialog";
import { isDesktopHost } from "../host/bridge";
import { BinderSidebar } from "./BinderSidebar";
import { TopBar } from "./TopBar";
import { ManuscriptPane } from "../editor/ManuscriptPane";
import type { ManuscriptPaneHandle } from "../editor/ManuscriptPane";
import { FindReplaceBar } from "../editor/FindReplaceBar";
import { useFindReplace } from "../editor/useFindReplace";
import { SettingsSlot } from "./dialogs/SettingsSlot";
import type { WorkspaceView } from "../model/view";
import "./layout.css";

function markLibraryReset(): void {
  if (readText(STORAGE_KEYS.libraryResetV3) !== "true") writeText(STORAGE_KEYS.libraryResetV3, "true");
}

export function WorkspaceApp() {
  // Start-up order: the reset marker, the data-root check, the AI settings,
  // then the reload of the active project (the effects below run in order).
  useState(markLibraryReset);
  const dataRoot = useDataRoot();
  const { library, getLibrary, setLibrary, saver, save } = useLibraryStore();
  const project = activeProjectOf(library);

  // The AI settings (handed to the inspector when it mounts).
  const [aiSettings] = useState(readAiSettings);
  useEffect(() => writeAiSettingsAtStart(aiSettings), [aiSettings]);

  const [view, setView] = useState<WorkspaceView>("write");
  const [inspectorOpen, setInspectorOpen] = useState(true);
  // The selected story entity (read by the story bible and the inspector when they mount).
  const [, setSelectedEntityId] = useState<string | null>("entity-linzhao");
  const [query, setQuery] = useState("");
  const { results, setResults } = useWorkspaceSearch(project, query);
  const [editorPrefs, setEditorPrefs] = useState(readEditorPrefs);
  const [, setSelectedText] = useState("");
  const [zenMode, setZenMode] = useState(readZenMode);
  const [zenTheme, setZenTheme] = useState<ZenTheme>(readZenTheme);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const splitScreen = useSplitScreen(project);
  // Word counts per document, recounted only for a text that changed.
  const [documentWords] = useState(() => new DocumentWordCounts());
  const { split } = splitScreen;

  const [nameDialog, setNameDialog] = useState<{ mode: ProjectNameMode; value: string } | null>(null);
  const [removal, setRemoval] = useState<RemovalRequest | null>(null);
  const [countdown, setCountdown] = useCountdown();
  const [backupsOpen, setBackupsOpen] = useState(false);
  const [backups, setBackups] = useState<BackupEntry[]>([]);
  const [backingUp, setBackingUp] = useState(false);

  const dataRootPath = useRef(dataRoot.dataRoot);
  dataRootPath.current = dataRoot.dataRoot;

  const ctx = useMemo<OpsContext>(
    () => ({
      getLibrary,
      setLibrary,
      saver,
      resolveDataRoot: dataRoot.resolveDataRoot,
      currentDataRoot: () => dataRootPath.current,
      showWriteView: () => setView("write"),
      clearSelectedEntity: () => setSelectedEntityId(null),
      clearSearch: () => {
        setQuery("");
        setResults([]);
      },
    }),
    [getLibrary, setLibrary, saver, dataRoot.resolveDataRoot, setResults],
  );

  // Reload of a folder project whenever it becomes the active one.
  useEffect(() => {
    void ops.reloadOnActivation(ctx, project.id);
  }, [ctx, project.id]);
  usePeriodicBackup(project.dirPath);

  const updateActiveProject = useCallback((change: ProjectChange) => ops.updateActiveProject(ctx, change), [ctx]);
  const edit = useCallback(
    (change: ProjectChange) => {
      updateActiveProject(change);
      saver.markEdited();
    },
    [updateActiveProject, saver],
  );

  const placeSelectedItem = splitScreen.placeSelectedItem;
  const selectBinderItem = useCallback(
    (itemId: string) => {
      updateActiveProject((p) => ({ ...p, selectedItemId: itemId }));
      placeSelectedItem(itemId);
    },
    [updateActiveProject, placeSelectedItem],
  );

  const binderEdits = useBinderEdits({
    project,
    edit,
    countdown,
    setCountdown,
    showInPanes: (itemId) => {
      splitScreen.setPaneItem("left", itemId);
      splitScreen.setPaneItem("right", itemId);
    },
    showEntity: (entityId) => {
      setSelectedEntityId(entityId);
      setView("bible");
    },
  });

  const writingPane = useRef<ManuscriptPaneHandle | null>(null);
  const findReplace = useFindReplace({ project, selectItem: selectBinderItem, edit, writingPane });

  const openSearchResult = (id: string) => {
    setQuery("");
    if (project.binder.some((i) => i.id === id)) {
      selectBinderItem(id);
      setView("write");
    } else if (project.storyEntities.some((e) => e.id === id)) {
      setSelectedEntityId(id);
      setView("bible");
    }
  };

  const setZen = (on: boolean) => {
    setZenMode(on);
    storeZenMode(on);
  };

  useShortcuts({
    save: () => void saver.saveNow(),
    toggleFind: findReplace.toggleOpen,
    findOpen: findReplace.find.open,
    zenMode,
    closeFind: findReplace.close,
    leaveZen: () => setZen(false),
  });

  const toggleSplitScreen = () => {
    if (splitScreen.toggle()) {
      setView("write");
      setInspectorOpen(false);
    }
  };

  // Derived values.
  const activeItem = activeItemOf(project);
  const activeDocument = documentOf(project, activeItem?.id);
  // The counts read only the binder and the documents: other edits keep them.
  const wordCounts = useMemo(() => {
    const counts = itemWordCounts(project, documentWords.of);
    documentWords.forgetOthers(project.documents);
    return counts;
  }, [project.binder, project.documents, documentWords]);
  const projectWords = useMemo(() => totalWords(project, documentWords.of), [project.documents, documentWords]);
  const selectedWords = activeDocument ? documentWords.of(activeDocument) : 0;
  const binderShown = useMemo(() => filteredBinder(project, query), [project, query]);

  const openRemoval = (projectId: string) => {
    const request = requestProjectRemoval(getLibrary(), projectId);
    if (!request) return;
    setRemoval(request);
    setCountdown(request.blockedReason ? 0 : 5);
  };
  const closeRemoval = () => {
    setRemoval(null);
    setCountdown(0);
  };

  const openBackups = async () => {
    const list = await ops.showBackups(project, backups);
    if (list === null) return;
    setBackups(list);
    setBackupsOpen(true);
  };

  const confirmName = async () => {
    if (!nameDialog) return;
    if (nameDialog.mode === "rename") {
      if (ops.confirmRenameProject(ctx, nameDialog.value)) setNameDialog(null);
    } else if (await ops.confirmCreateProject(ctx, nameDialog.value)) {
      setNameDialog(null);
    }
  };

  const renderDocumentPane = (side: PaneSide) => (itemId: string) => {
    const item = project.binder.find((i) => i.id === itemId);
    const doc = documentOf(project, itemId);
    return (
      <ManuscriptPane
        compact
        selectedItem={item}
        content={doc?.content ?? ""}
        selectedWords={doc ? documentWords.of(doc) : 0}
        lastSavedAt={save.lastSavedAt}
        saveStatus={save.status}
        onTitleChange={(title) => edit((p) => retitleItem(p, itemId, title))}
        onContentChange={(text) => {
          splitScreen.setActivePane(side);
          edit((p) => setItemText(p, itemId, text, new Date(), documentWords.of));
        }}
        {...editorProps}
        {...findReplace.paneSearchProps(itemId)}
        onSelectEntity={(id) => {
          setSelectedEntityId(id);
          const other = side === "left" ? "right" : "left";
          if (split[other].type === "entity") splitScreen.setPaneEntity(other, id);
        }}
      />
    );
  };
  const renderEntity = (entity: StoryEntity) => (
    <div className="entity-card">
      <h3>{entity.name}</h3>
      <p>{entity.description}</p>
    </div>
  );

  const setLineHeight = (value: string) => {
    setEditorPrefs((prefs) => ({ ...prefs, lineHeight: value }));
    storeEditorPref("lineHeight", value);
  };
  // What every manuscript pane hands its rich-text editor.
  const editorProps = {
    storyEntities: project.storyEntities,
    onSelectEntity: (id: string) => setSelectedEntityId(id),
    onViewChange: (next: string) => setView(next as WorkspaceView),
    onSelectionTextChange: setSelectedText,
    editorLineHeight: editorPrefs.lineHeight,
    onLineHeightChange: setLineHeight,
  };

  const rootClass =
    "app-shell" + (inspectorOpen ? "" : " inspector-collapsed") + (zenMode ? " zen-active zen-theme-" + zenTheme : "");
  const rootStyle = {
    "--editor-font-family": editorFontStack(editorPrefs.font),
    "--editor-font-size": editorPrefs.fontSize,
    "--editor-line-height": editorPrefs.lineHeight,
  } as CSSProperties;

  return (
    <main className={rootClass} style={rootStyle}>
      <TopBar
        project={project}
        query={query}
        view={view}
        searchResults={results}
        isZenMode={zenMode}
        isSplitScreen={split.enabled}
        onQueryChange={setQuery}
        onViewChange={setView}
        onSelectResult={openSearchResult}
        onAddEntity={() => binderEdits.onAddEntity("character")}
        onAddSnapshot={binderEdits.onAddSnapshot}
        onExportTxt={() => undefined /* the export centre opens here once it lands */}
        onSaveProject={() => void saver.saveNow()}
        onExportProjectJson={() => ops.downloadProjectJson(project)}
        onZenModeToggle={() => setZen(!zenMode)}
        onToggleSplitScreen={toggleSplitScreen}
        onToggleInspector={() => setInspectorOpen((o) => !o)}
        onOpenSystemSettings={() => setSettingsOpen(true)}
      />
      {save.storageRefused && (
        <div className="storage-warning" role="alert">
          ⚠️ 浏览器本地存储空间已满，项目库未能写入本地缓存（已存的内容未被改动）。
          {project.dirPath ? "文件夹项目仍在保存到磁盘。" : "请尽快将项目迁移到数据目录或导出备份。"}
        </div>
      )}
      <div className="workspace-grid">
        <BinderSidebar
          library={library}
          project={project}
          filteredBinder={binderShown}
          itemWordCounts={wordCounts}
          selectedWords={selectedWords}
          totalWords={projectWords}
          onSwitchProject={(id) => void ops.switchProject(ctx, id)}
          onRenameProject={() => setNameDialog({ mode: "rename", value: project.title })}
          onDeleteProject={openRemoval}
          onAddProject={() => setNameDialog({ mode: "create", value: ops.newProjectDefaultName(getLibrary()) })}
          onOpenDirectory={() => void ops.openFolderProject(ctx)}
          onCreateDirectoryProject={() => void ops.createProjectInChosenFolder(ctx)}
          onImportSampleProject={() => void ops.importSampleProject(ctx)}
          onShowBackups={() => void openBackups()}
          onSelectItem={selectBinderItem}
          onImportNovelClick={() => undefined /* the import dialog opens here once it lands */}
          {...binderEdits.actions}
        />
        <section className={"editor-pane view-" + view}>
          <FindReplaceBar {...findReplace.barProps} />
          {view === "write" && !split.enabled && (
            <ManuscriptPane
              ref={writingPane}
              selectedItem={activeItem}
              content={activeDocument?.content ?? ""}
              selectedWords={selectedWords}
              lastSavedAt={save.lastSavedAt}
              saveStatus={save.status}
              onTitleChange={(title) => activeItem && edit((p) => updateItem(p, activeItem.id, { title }))}
              onContentChange={(text) => activeItem && edit((p) => setItemText(p, activeItem.id, text, new Date(), documentWords.of))}
              {...editorProps}
              {...findReplace.paneSearchProps(activeItem?.id ?? null)}
            />
          )}
          {view === "write" && split.enabled && (
            <div className={"split-screen-container" + (splitScreen.dragging ? " dragging" : "")}>
              {(["left", "right"] as const).map((side) => (
                <div
                  key={side}
                  className={"split-pane split-pane-" + side + (split.activePane === side ? " active" : "")}
                  style={{ flexBasis: (side === "left" ? split.ratio : 100 - split.ratio) + "%" }}
                  onMouseDown={() => splitScreen.setActivePane(side)}
                >
                  <div className="split-pane-title">{paneTitle(split[side], project)}</div>
                  <SplitPaneContent
                    pane={split[side]}
                    project={project}
                    renderDocument={renderDocumentPane(side)}
                    renderEntity={renderEntity}
                    onSelectOutlineItem={(id) => splitScreen.setPaneItem(side, id)}
                    onSynopsisChange={(id, synopsis) =>
                      updateActiveProject((p) => ({
                        ...p,
                        binder: p.binder.map((i) => (i.id === id ? { ...i, synopsis } : i)),
                      }))
                    }
                  />
                  {side === "left" && (
                    <div className="split-divider" onPointerDown={splitScreen.startDrag} onDoubleClick={splitScreen.reset} />
                  )}
                </div>
              ))}
            </div>
          )}
          {/* Board, outline, timeline, story bible and tracker views mount here by `view`. */}
        </section>
        {inspectorOpen && <aside className="inspector-slot" aria-label="检查器" />}
      </div>

      {zenMode && <ZenDock theme={zenTheme} onTheme={(t) => (setZenTheme(t), storeZenTheme(t))} onExit={() => setZen(false)} />}

      {nameDialog && (
        <ProjectNameDialog
          mode={nameDialog.mode}
          value={nameDialog.value}
          dataRoot={isDesktopHost() ? dataRoot.dataRoot : null}
          onChange={(value) => setNameDialog({ ...nameDialog, value })}
          onConfirm={() => void confirmName()}
          onClose={() => setNameDialog(null)}
        />
      )}
      {removal && (
        <ProjectRemovalDialog
          request={removal}
          countdown={countdown}
          onClose={closeRemoval}
          onConfirm={() => {
            closeRemoval();
            void ops.removeProject(ctx, removal.projectId);
          }}
        />
      )}
      {binderEdits.removalDialog}
      {backupsOpen && project.dirPath && (
        <BackupsDialog
          dirPath={project.dirPath}
          backups={backups}
          backingUp={backingUp}
          onClose={() => setBackupsOpen(false)}
          onBackupNow={async () => {
            setBackingUp(true);
            const list = await ops.manualBackup(ctx);
            setBackingUp(false);
            if (list) setBackups(list);
          }}
          onRestore={async (entry) => {
            if (await ops.restoreBackup(ctx, entry)) setBackupsOpen(false);
          }}
        />
      )}
      {settingsOpen && (
        <SettingsSlot
          dataRoot={dataRoot.dataRoot}
          dirPath={project.dirPath}
          onChooseDataRoot={() => void dataRoot.chooseDataRoot()}
          onMigrateCurrentProjectToDataRoot={() => void ops.moveActiveProjectToDataRoot(ctx)}
          onClose={() => setSettingsOpen(false)}
        />
      )}
      {dataRoot.dialogOpen && (
        <DataRootDialog
          dataRoot={dataRoot.dataRoot}
          error={dataRoot.error}
          busy={dataRoot.busy}
          onChoose={() => void dataRoot.chooseDataRoot()}
          onConfirm={() => void dataRoot.confirmDataRoot()}
        />
      )}
    </main>
  );
}
