// Every local-storage key the page uses, in one place, with the small
// readers and writers through which every part of the page reaches local
// storage. Values are always texts; "on" flags are stored as "true"/"false"
// and read as on only for "true".

export const STORAGE_KEYS = {
  library: "scrivetaidwel.mvp.library",
  legacyProject: "scrivetaidwel.mvp.project",
  libraryResetV3: "scrivetaidwel.mvp.library.reset_v3",
  onboardingCompleted: "scrivetaidwel.onboarding.completed",
  dataRoot: "scrivetaidwel.data.root",
  dataRootConfirmed: "scrivetaidwel.data.root.confirmed",
  updateLastPrompted: "scrivetaidwel.update.lastPrompted",
  editorFont: "scrivetaidwel.editor.font",
  editorFontSize: "scrivetaidwel.editor.fontSize",
  editorLineHeight: "scrivetaidwel.editor.lineHeight",
  editorFirstLineIndent: "scrivetaidwel.editor.firstLineIndent",
  editorMode: "novel_editor_mode",
  zenMode: "novel_zen_mode",
  zenTheme: "novel_zen_theme",
  splitScreen: "scrivetaidwel.isSplitScreen",
  splitRatio: "scrivetaidwel.splitRatio",
  aiSettings: "scrivetaidwel.ai.settings",
  aiScratchpad: "scrivetaidwel.ai.scratchpad",
  inspectorActiveTab: "scrivetaidwel.inspector.activeTab",
  revisionTasksPrefix: "scrivetaidwel.revision.tasks.",
  consistencyIssuesPrefix: "scrivetaidwel.consistency.issues.",
  outlinerVisibleColumns: "scrivetaidwel.outliner.visibleColumns",
  outlinerCollapsedVolumes: "scrivetaidwel.outliner.collapsedVolumes",
  dailyGoal: "scrivetaidwel.dailyGoal",
} as const;

/** The stored text, or null when absent or when storage cannot be read. */
export function readText(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

/**
 * Stores a text. False when the browser refuses it (quota, storage turned
 * off); the previous value then stays as it was.
 */
export function writeText(key: string, value: string): boolean {
  try {
    window.localStorage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function removeKey(key: string): void {
  try {
    window.localStorage.removeItem(key);
  } catch {
    // nothing stored that could be removed
  }
}

export function readFlag(key: string): boolean {
  return readText(key) === "true";
}

export function writeFlag(key: string, on: boolean): boolean {
  return writeText(key, on ? "true" : "false");
}
