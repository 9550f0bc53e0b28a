// The writer's layout preferences, read once at start and stored on change.
import { STORAGE_KEYS, readFlag, readText, writeFlag, writeText } from "./storageKeys";
import { clampSplitRatio } from "../model/workspaceModel";

export type ZenTheme = "papyrus" | "midnight" | "blue";
export const ZEN_THEMES: ZenTheme[] = ["papyrus", "midnight", "blue"];

export interface EditorPrefs {
  font: string;
  fontSize: string;
  lineHeight: string;
}

export function readEditorPrefs(): EditorPrefs {
  return {
    font: readText(STORAGE_KEYS.editorFont) || "serif",
    fontSize: readText(STORAGE_KEYS.editorFontSize) || "19px",
    lineHeight: readText(STORAGE_KEYS.editorLineHeight) || "2.0",
  };
}

const EDITOR_PREF_KEYS: Record<keyof EditorPrefs, string> = {
  font: STORAGE_KEYS.editorFont,
  fontSize: STORAGE_KEYS.editorFontSize,
  lineHeight: STORAGE_KEYS.editorLineHeight,
};

export function storeEditorPref(name: keyof EditorPrefs, value: string): void {
  writeText(EDITOR_PREF_KEYS[name], value);
}

export function readZenMode(): boolean {
  return readFlag(STORAGE_KEYS.zenMode);
}

export function storeZenMode(on: boolean): void {
  writeFlag(STORAGE_KEYS.zenMode, on);
}

export function readZenTheme(): ZenTheme {
  const stored = readText(STORAGE_KEYS.zenTheme);
  return ZEN_THEMES.find((t) => t === stored) ?? "papyrus";
}

export function storeZenTheme(theme: ZenTheme): void {
  writeText(STORAGE_KEYS.zenTheme, theme);
}

export function readSplitScreen(): boolean {
  return readFlag(STORAGE_KEYS.splitScreen);
}

export function storeSplitScreen(on: boolean): void {
  writeFlag(STORAGE_KEYS.splitScreen, on);
}

export function readSplitRatio(): number {
  const stored = readText(STORAGE_KEYS.splitRatio);
  return stored === null ? 50 : clampSplitRatio(Number.parseFloat(stored));
}

export function storeSplitRatio(ratio: number): void {
  writeText(STORAGE_KEYS.splitRatio, String(ratio));
}
