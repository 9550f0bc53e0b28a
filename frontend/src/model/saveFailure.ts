// The save label after a failed save, from the back end's reason: a full
// disk names the folder it could not write, a refused permission keeps the
// label that asks the writer to check the folder's permissions, and any
// other failure shows a short general text. The whole reason goes with the
// label as its tooltip.

export const PERMISSION_LABEL = "⚠️ 写入失败，请检查目录权限";
export const GENERAL_LABEL = "⚠️ 写入失败";

// The back end's sentences for the two causes the writer can mend: each is
// followed by the folder between full-width brackets, then a colon and the
// system's own words.
const DISK_FULL = "磁盘空间不足（";
const NO_PERMISSION = "没有写入权限（";
const FOLDER_END = "）：";

export interface SaveFailureLabel {
  text: string;
  /** The back end's reason, for the tooltip; empty when none is known. */
  title: string;
}

export function saveFailureLabel(reason: string): SaveFailureLabel {
  const full = reason.indexOf(DISK_FULL);
  if (full >= 0) {
    const start = full + DISK_FULL.length;
    const end = reason.lastIndexOf(FOLDER_END);
    const folder = end >= start ? reason.slice(start, end) : "";
    return { text: "⚠️ 写入失败：磁盘空间不足" + (folder ? "（" + folder + "）" : ""), title: reason };
  }
  if (reason.includes(NO_PERMISSION)) return { text: PERMISSION_LABEL, title: reason };
  return { text: GENERAL_LABEL, title: reason };
}
