// The desktop shell tells the page where a download went once the file is
// written (or that writing it failed) with a window event; a cancelled
// download sends nothing. Without the shell the event never comes.

export const DOWNLOAD_EVENT = "quillora-download";

export interface FinishedDownload {
  path: string;
  ok: boolean;
}

/** The download an event reports, or null when its detail is not one. */
export function finishedDownloadOf(event: Event): FinishedDownload | null {
  const detail = (event as CustomEvent<unknown>).detail;
  if (typeof detail !== "object" || detail === null) return null;
  const { path, ok } = detail as Record<string, unknown>;
  if (typeof path !== "string" || typeof ok !== "boolean") return null;
  return { path, ok };
}

/** Calls `listener` for every finished download; gives back the function that stops. */
export function onDownloadFinished(listener: (download: FinishedDownload) => void): () => void {
  const handle = (event: Event) => {
    const download = finishedDownloadOf(event);
    if (download) listener(download);
  };
  window.addEventListener(DOWNLOAD_EVENT, handle);
  return () => window.removeEventListener(DOWNLOAD_EVENT, handle);
}
