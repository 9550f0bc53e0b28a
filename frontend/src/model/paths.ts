// Folder paths as the page compares them with the data root.

const LOCAL_PREFIX = "browser://";

/** A drive-letter path ("D:\x", "d:/x", "D:") or a UNC path ("\\server\share"). */
function isWindowsStylePath(trimmed: string): boolean {
  return /^[A-Za-z]:([\\/]|$)/.test(trimmed) || trimmed.startsWith("\\\\");
}

/**
 * Trims, turns backslashes into "/" and drops trailing slashes. Windows-style
 * paths are also lower-cased, as that file system ignores case; other paths
 * keep their case, since "/home/a/Novels" and "/home/a/novels" are different
 * folders on Linux.
 */
export function normalizePath(path: string): string {
  const trimmed = path.trim();
  const slashed = trimmed.replace(/\\/g, "/").replace(/\/+$/, "");
  return isWindowsStylePath(trimmed) ? slashed.toLowerCase() : slashed;
}

/** True when `path` is `root` itself or lies inside it. */
export function isPathWithin(path: string, root: string): boolean {
  if (!path.trim() || !root.trim()) return false;
  const p = normalizePath(path);
  const r = normalizePath(root);
  return p === r || p.startsWith(r + "/");
}

/** True for a path on drive C:, where a reinstalled system puts data at risk. */
export function isSystemDrivePath(path: string): boolean {
  return /^[Cc]:[\\/]/.test(path.trim());
}

/** A project kept in a real folder (not local storage only). */
export function isFolderProject(dirPath: string | null | undefined): dirPath is string {
  return typeof dirPath === "string" && dirPath !== "" && !dirPath.startsWith(LOCAL_PREFIX);
}

/** The answer of the web-debug folder prompt, which names no real folder. */
export function isBrowserPlaceholderPath(path: string): boolean {
  return path.startsWith(LOCAL_PREFIX);
}

export function browserPlaceholderPath(name: string): string {
  return LOCAL_PREFIX + name;
}
