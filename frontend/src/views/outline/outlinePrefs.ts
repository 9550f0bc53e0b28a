// The outline table's two stored settings: the visible columns and the
// collapsed volume groups. Both are global, not per project.
import { STORAGE_KEYS, readText, writeText } from "../../host/storageKeys";
import { parseKeyList, visibleColumnsFrom } from "./outlinerColumns";

export const readVisibleColumns = (): string[] => visibleColumnsFrom(readText(STORAGE_KEYS.outlinerVisibleColumns));

export const storeVisibleColumns = (keys: readonly string[]): void => {
  writeText(STORAGE_KEYS.outlinerVisibleColumns, JSON.stringify(keys));
};

export const readCollapsedGroups = (): string[] => parseKeyList(readText(STORAGE_KEYS.outlinerCollapsedVolumes)) ?? [];

export const storeCollapsedGroups = (keys: readonly string[]): void => {
  writeText(STORAGE_KEYS.outlinerCollapsedVolumes, JSON.stringify(keys));
};
