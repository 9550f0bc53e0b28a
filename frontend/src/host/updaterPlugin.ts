// The page's binding to the shell's updater plug-in, loaded on demand when
// an installation starts (a chunk of its own).
//
// plugin:updater|check answers null (nothing to install) or the offered
// update; plugin:updater|download_and_install reports its download on the
// window as "quillora-updater" events for the channel it was given and
// answers once the package is verified and installed.
import { invoke } from "./shellBinding";

export interface OfferedUpdate {
  version: string;
  currentVersion: string;
  date?: string;
  body?: string;
}

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data: Record<string, never> };

export const UPDATER_EVENT = "quillora-updater";

// Plug-in arguments carry numbers (time limits), which the shell passes on
// as JSON like any other value.

export async function check(timeoutMs: number): Promise<OfferedUpdate | null> {
  const reply = await invoke("plugin:updater|check", { timeout: timeoutMs });
  return reply && typeof reply === "object" ? (reply as OfferedUpdate) : null;
}

export async function downloadAndInstall(onEvent: (event: DownloadEvent) => void, timeoutMs: number): Promise<void> {
  const channel = crypto.randomUUID();
  const listener = (e: Event) => {
    const detail = (e as CustomEvent).detail as ({ channel?: string } & DownloadEvent) | undefined;
    if (detail?.channel === channel) onEvent({ event: detail.event, data: detail.data } as DownloadEvent);
  };
  window.addEventListener(UPDATER_EVENT, listener);
  try {
    await invoke("plugin:updater|download_and_install", { channel, timeout: timeoutMs });
  } finally {
    window.removeEventListener(UPDATER_EVENT, listener);
  }
}
