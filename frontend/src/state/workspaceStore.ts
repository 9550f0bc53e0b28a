// The workspace's one store: the project library and every piece of state
// that more than one region of the page reads, with the actions that change
// them. Components read it through `useWorkspace(selector)` and re-render
// only when what they select changes; the project and data-root flows take
// the store and call its actions. State is replaced, never changed in place.
import type { BackupEntry, ProjectLibrary, SearchHit } from "../model/records";
import { activeProjectOf, applyToActiveProject, type ProjectChange } from "../model/library";
import type { ItemRemoval } from "../model/itemRemoval";
import type { RemovalRequest } from "../model/projectRemoval";
import { DocumentWordCounts } from "../model/documentWords";
import { initialSplitState, placeSelectedItem, type SplitState } from "../model/splitState";
import { clampSplitRatio } from "../model/workspaceModel";
import { isFolderProject } from "../model/paths";
import type { WorkspaceView } from "../model/view";
import { isDesktopHost, noteUnsentEdits, saveProject, saveProjectChanges } from "../host/bridge";
import { LibraryWriter, loadLibrary, markLibraryReset, type LibraryWrite } from "../host/libraryStorage";
import { readAiSettings } from "../host/aiSettings";
import { STORAGE_KEYS, readFlag } from "../host/storageKeys";
import type { AiSettings } from "../model/aiProviders";
import * as prefs from "../host/preferences";
import type { EditorPrefs, ZenTheme } from "../host/preferences";
import type { UpdateInfo } from "../model/updateInfo";
import { SaveController, type SaveSnapshot } from "./saveController";
import { editedChapters, UnsentEdits } from "./unsentEdits";
import { initialDataRootState, type DataRootState } from "./dataRootFlows";
import { activeTextsAccess, textsReadFrom, withFolderRead, type FolderReads } from "./folderReads";

export type ProjectNameMode = "create" | "rename";

export interface DialogsState {
  projectName: { mode: ProjectNameMode; value: string } | null;
  projectRemoval: RemovalRequest | null;
  itemRemoval: ItemRemoval | null;
  /** Whole seconds left on the removal dialogs' shared countdown; 0 when idle. */
  countdown: number;
  backupsOpen: boolean;
  backups: BackupEntry[];
  /** A manual backup is running. */
  backingUp: boolean;
  /** Folder names of the rolling backups the writer made by hand in this session. */
  manualBackups: string[];
  settingsOpen: boolean;
  exportOpen: boolean;
  importOpen: boolean;
  /** The first-run guide; open at start until the writer has closed it once. */
  onboardingOpen: boolean;
}

/** The update offered at start-up and its installation; none of it is stored. */
export interface UpdateState {
  info: UpdateInfo | null;
  dialogOpen: boolean;
  installing: boolean;
  installMessage: string;
  installError: string;
}

export interface WorkspaceState {
  library: ProjectLibrary;
  /** What each folder book's folder last answered in this page (see folderReads.ts). */
  folderReads: FolderReads;
  save: SaveSnapshot;
  /** How the last write of the library to local storage went (what it left out when refused). */
  libraryWrite: LibraryWrite;
  dataRoot: DataRootState;
  view: WorkspaceView;
  inspectorOpen: boolean;
  selectedEntityId: string | null;
  /** The text selected in the editor, for the inspector. */
  selectedText: string;
  query: string;
  searchResults: SearchHit[];
  editorPrefs: EditorPrefs;
  zenMode: boolean;
  zenTheme: ZenTheme;
  split: SplitState;
  /** Without the provider key, which only the credential store holds. */
  aiSettings: AiSettings;
  dialogs: DialogsState;
  updates: UpdateState;
}

export type WorkspaceStore = ReturnType<typeof createWorkspaceStore>;

/** What panels outside the editor may ask of the writing pane's editor. */
export interface WritingPaneCommands {
  applyDiffToSelection(oldText: string, newText: string): void;
}

const closedDialogs: DialogsState = {
  projectName: null,
  projectRemoval: null,
  itemRemoval: null,
  countdown: 0,
  backupsOpen: false,
  backups: [],
  backingUp: false,
  manualBackups: [],
  settingsOpen: false,
  exportOpen: false,
  importOpen: false,
  onboardingOpen: false,
};

const sameSave = (a: SaveSnapshot, b: SaveSnapshot) =>
  a.status === b.status &&
  a.lastSavedAt === b.lastSavedAt &&
  a.storageRefused === b.storageRefused &&
  a.failure === b.failure;

/** The store as the page starts: library, preferences and AI settings from local storage. */
export function createWorkspaceStore() {
  markLibraryReset();
  const listeners = new Set<() => void>();
  let state: WorkspaceState;
  const set = (patch: Partial<WorkspaceState>) => {
    state = { ...state, ...patch };
    for (const listener of [...listeners]) listener();
  };

  const setLibrary = (next: ProjectLibrary) => {
    if (next === state.library) return;
    set({ library: next });
    saver.libraryChanged();
  };
  // Folder projects whose texts the folder may not have: those whose last
  // save there failed, and those stored with their texts (after such a
  // failure, or by an earlier version). Until a save succeeds, local storage
  // keeps their texts too, so a restart still finds what the folder never
  // received.
  const foldersBehind = new Set<string>();
  // Outside the desktop host no folder can give texts back.
  const libraryWriter = new LibraryWriter((p) => !isDesktopHost() || foldersBehind.has(p.id));
  const unsent = new UnsentEdits((chapters) => void noteUnsentEdits(chapters));
  const saver: SaveController = new SaveController({
    getLibrary: () => state.library,
    setLibrary,
    writeLibrary: (library) => {
      const write = libraryWriter.write(library);
      if (JSON.stringify(write) !== JSON.stringify(state.libraryWrite)) set({ libraryWrite: write });
      return write.stored;
    },
    isDesktopHost,
    isFolderProject,
    textsRead: (projectId, dirPath) => textsReadFrom(state.folderReads, projectId, dirPath),
    saveProject: async (dirPath, project, failed) => {
      // Not yet read from its folder: its texts are placeholders, and sending
      // them would empty the chapter files and the snapshot list.
      if (project.textsInFolder) return false;
      const saved = await saveProject(dirPath, project, failed);
      if (saved) foldersBehind.delete(project.id);
      else foldersBehind.add(project.id);
      return saved;
    },
    // Change sets are measured from the state the folder gave or took, never
    // from a copy stored without its texts; the same record of folders behind.
    saveProjectChanges: async (dirPath, changes, failed) => {
      const outcome = await saveProjectChanges(dirPath, changes, failed);
      const projectId = String(changes.base.id);
      if (outcome === "saved") foldersBehind.delete(projectId);
      else if (outcome === "failed") foldersBehind.add(projectId);
      return outcome;
    },
    onChange: (save) => {
      // "saved" and "idle": nothing is waiting to reach the folder.
      if (save.status !== "saving" && save.status !== "error") unsent.allSaved();
      if (!sameSave(save, state.save)) set({ save });
    },
  });
  const library = loadLibrary();
  for (const p of library.projects) if (isFolderProject(p.dirPath) && !p.textsInFolder) foldersBehind.add(p.id);
  state = {
    library,
    folderReads: {},
    save: saver.state,
    libraryWrite: { stored: true },
    dataRoot: initialDataRootState,
    view: "write",
    inspectorOpen: true,
    selectedEntityId: "entity-linzhao",
    selectedText: "",
    query: "",
    searchResults: [],
    editorPrefs: prefs.readEditorPrefs(),
    zenMode: prefs.readZenMode(),
    zenTheme: prefs.readZenTheme(),
    split: initialSplitState(prefs.readSplitScreen(), prefs.readSplitRatio()),
    aiSettings: readAiSettings(),
    dialogs: { ...closedDialogs, onboardingOpen: !readFlag(STORAGE_KEYS.onboardingCompleted) },
    updates: { info: null, dialogOpen: false, installing: false, installMessage: "", installError: "" },
  };

  // A folder book not yet read in this page holds placeholders for its
  // texts: an edit of it would be dropped when its folder answers, or
  // worse, saved over the folder. It is refused until then.
  const activeTextsOpen = () => activeTextsAccess(state.library, state.folderReads).kind === "open";
  const updateActiveProject = (change: ProjectChange) => {
    if (activeTextsOpen()) setLibrary(applyToActiveProject(state.library, change));
  };
  const updateSplit = (change: (split: SplitState) => SplitState) => {
    const next = change(state.split);
    if (next !== state.split) set({ split: next });
  };
  const selectBinderItem = (itemId: string) => {
    updateActiveProject((p) => ({ ...p, selectedItemId: itemId }));
    updateSplit((s) => placeSelectedItem(s, itemId));
  };

  return {
    getState: () => state,
    /** Calls `listener` after every change; gives back the function that stops it. */
    subscribe: (listener: () => void) => {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    saver,
    /** The folder at `dirPath` gave the project's texts (a load, or a write of the whole state): they may be shown and saved. */
    folderAnswered: (projectId: string, dirPath: string) =>
      set({ folderReads: withFolderRead(state.folderReads, projectId, { dirPath, kind: "read" }) }),
    /** The folder could not be read: the book stays read-only, and the reason is shown. */
    folderUnreadable: (projectId: string, dirPath: string, reason: string) =>
      set({ folderReads: withFolderRead(state.folderReads, projectId, { dirPath, kind: "failed", reason }) }),
    /** The folder is being read again: until it answers, the book is shown as being read. */
    folderReading: (projectId: string) => {
      if (state.folderReads[projectId]) set({ folderReads: withFolderRead(state.folderReads, projectId, null) });
    },
    /** The project now holds exactly what its folder gave back: local storage may leave its texts out. */
    folderInStep: (projectId: string) => void foldersBehind.delete(projectId),
    /** The writing pane's editor while it is shown; set by the editor area. */
    writingPane: { current: null as WritingPaneCommands | null },
    /** Word counts per document, recounted only for a text that changed. */
    documentWords: new DocumentWordCounts(),
    setLibrary,
    /** Applies a change to the active project (renewing its `updatedAt`), without a save. */
    updateActiveProject,
    /** An edit by the writer: the change, then the debounced save. */
    edit: (change: ProjectChange) => {
      if (!activeTextsOpen()) return;
      const before = activeProjectOf(state.library);
      updateActiveProject(change);
      saver.markEdited();
      unsent.edited(editedChapters(before, activeProjectOf(state.library)));
    },
    /** Selects a binder item and places it in a pane. */
    selectBinderItem,
    /** Opens a search hit: a binder item in the writing view, an entity in the story bible. */
    openSearchResult: (id: string) => {
      set({ query: "" });
      const project = activeProjectOf(state.library);
      if (project.binder.some((i) => i.id === id)) {
        selectBinderItem(id);
        set({ view: "write" });
      } else if (project.storyEntities.some((e) => e.id === id)) {
        set({ selectedEntityId: id, view: "bible" });
      }
    },
    setView: (view: WorkspaceView) => set({ view }),
    toggleInspector: () => set({ inspectorOpen: !state.inspectorOpen }),
    selectEntity: (selectedEntityId: string | null) => set({ selectedEntityId }),
    setSelectedText: (selectedText: string) => set({ selectedText }),
    setQuery: (query: string) => set({ query }),
    setSearchResults: (searchResults: SearchHit[]) => set({ searchResults }),
    clearSearch: () => set({ query: "", searchResults: [] }),
    /** Sets an editor preference and stores it. */
    setEditorPref: (name: keyof EditorPrefs, value: string) => {
      set({ editorPrefs: { ...state.editorPrefs, [name]: value } });
      prefs.storeEditorPref(name, value);
    },
    setZenMode: (zenMode: boolean) => {
      set({ zenMode });
      prefs.storeZenMode(zenMode);
    },
    setZenTheme: (zenTheme: ZenTheme) => {
      set({ zenTheme });
      prefs.storeZenTheme(zenTheme);
    },
    /** Turning split screen on also shows the writing view and closes the inspector. */
    toggleSplitScreen: () => {
      const on = !state.split.enabled;
      prefs.storeSplitScreen(on);
      if (!on) return set({ split: { ...state.split, enabled: false } });
      const ratio = clampSplitRatio(state.split.ratio);
      set({ split: { ...state.split, enabled: true, ratio }, view: "write", inspectorOpen: false });
      prefs.storeSplitRatio(ratio);
    },
    updateSplit,
    setSplitRatio: (ratio: number) => {
      set({ split: { ...state.split, ratio } });
      prefs.storeSplitRatio(ratio);
    },
    updateDataRoot: (patch: Partial<DataRootState>) => set({ dataRoot: { ...state.dataRoot, ...patch } }),
    updateDialogs: (patch: Partial<DialogsState>) => set({ dialogs: { ...state.dialogs, ...patch } }),
    setAiSettings: (aiSettings: AiSettings) => set({ aiSettings }),
    updateUpdates: (patch: Partial<UpdateState>) => set({ updates: { ...state.updates, ...patch } }),
  };
}
