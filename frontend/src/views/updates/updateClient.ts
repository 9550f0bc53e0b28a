// The update client: the page's own check against the update service, and
// the installation inside the program through the shell's plug-ins.
import { isDesktopHost } from "../../host/bridge";
import type { DownloadEvent } from "../../host/updaterPlugin";
import { detectArch, detectPlatform, formatBytes, toUpdateInfo, type UpdateInfo } from "../../model/updateInfo";
import { networkFailureText } from "../../model/networkFailure";
import { replyMessage } from "../../model/replyMessage";
import { CURRENT_VERSION, UPDATE_ORIGIN } from "./version";

export interface UpdateProgress {
  stage: "checking" | "downloading" | "installing" | "restarting";
  message: string;
  downloadedBytes?: number;
  totalBytes?: number;
  percent?: number;
}

export class InAppUpdateError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "InAppUpdateError";
  }
}

export const CHECK_FAILED = "检查更新失败，请稍后重试。";
export const checkAddress = () => `${UPDATE_ORIGIN}/api/check_update.php`;
export const downloadPageFallback = () => `${UPDATE_ORIGIN}/download.php`;

export async function checkForUpdate(fetchFn: typeof fetch = fetch, now: () => number = Date.now): Promise<UpdateInfo> {
  const query = new URLSearchParams([
    ["currentVersion", CURRENT_VERSION],
    ["platform", detectPlatform()],
    ["arch", detectArch()],
    ["_", String(now())],
  ]);
  // The request's own error (the web view's English text) is replaced by
  // one the writer can read, naming the address that could not be reached.
  const response = await fetchFn(`${checkAddress()}?${query}`, {
    method: "GET",
    headers: { Accept: "application/json" },
    cache: "no-store",
  }).catch(() => {
    throw new Error(networkFailureText(checkAddress()));
  });
  let raw: unknown = null;
  try {
    raw = await response.json();
  } catch {
    raw = null;
  }
  const reply = toUpdateInfo(raw);
  if (!response.ok || !reply || reply.success !== true) {
    // A message of another kind than text is still the service's words: shown as text.
    const message = replyMessage((raw as { message?: unknown } | null)?.message);
    throw new Error(message || CHECK_FAILED);
  }
  return reply;
}

/** The plug-ins that installUpdate needs; loaded on demand. */
export interface UpdatePlugins {
  check(timeoutMs: number): Promise<unknown>;
  downloadAndInstall(onEvent: (event: DownloadEvent) => void, timeoutMs: number): Promise<void>;
  relaunch(): Promise<void>;
}

const loadPlugins = async (): Promise<UpdatePlugins> => {
  const [updater, process] = await Promise.all([import("../../host/updaterPlugin"), import("../../host/processPlugin")]);
  return { check: updater.check, downloadAndInstall: updater.downloadAndInstall, relaunch: process.relaunch };
};

/** Turns the download's events into progress reports, keeping the running count. */
export function downloadReporter(report: (progress: UpdateProgress) => void) {
  let received = 0;
  let total = 0;
  return (event: DownloadEvent) => {
    if (event.event === "Started") {
      received = 0;
      total = event.data.contentLength ?? 0;
      report({
        stage: "downloading",
        downloadedBytes: 0,
        totalBytes: total,
        percent: 0,
        message: total > 0 ? `开始下载更新包，共 ${formatBytes(total)}。` : "开始下载更新包...",
      });
    } else if (event.event === "Progress") {
      received += event.data.chunkLength;
      if (total > 0) {
        const percent = Math.min(100, Math.round((received / total) * 100));
        report({
          stage: "downloading",
          downloadedBytes: received,
          totalBytes: total,
          percent,
          message: `正在下载更新包：${percent}% (${formatBytes(received)} / ${formatBytes(total)})`,
        });
      } else {
        report({
          stage: "downloading",
          downloadedBytes: received,
          totalBytes: total,
          message: `正在下载更新包：${formatBytes(received)}`,
        });
      }
    } else {
      report({ stage: "installing", message: "下载完成，正在安装更新..." });
    }
  };
}

function failureText(err: unknown): string {
  if (err instanceof Error && err.message) return err.message;
  if (typeof err === "string" && err.trim()) return err.trim();
  return "未知错误";
}

export async function installUpdate(
  onProgress?: (progress: UpdateProgress) => void,
  plugins: () => Promise<UpdatePlugins> = loadPlugins,
): Promise<void> {
  const report = (progress: UpdateProgress) => onProgress?.(progress);
  if (!isDesktopHost()) throw new InAppUpdateError("当前是网页预览环境，不能执行软件内自动更新。");
  try {
    report({ stage: "checking", message: "正在连接更新服务器..." });
    const { check, downloadAndInstall, relaunch } = await plugins();
    const update = await check(30000);
    if (!update) {
      throw new InAppUpdateError(
        "没有可安装的自动更新包。请确认更新服务上已上传本版本的更新包及其更新签名文件。",
      );
    }
    await downloadAndInstall(downloadReporter(report), 120000);
    report({ stage: "restarting", message: "安装完成，正在重启Quillora..." });
    await relaunch();
  } catch (err) {
    if (err instanceof InAppUpdateError) throw err;
    throw new InAppUpdateError(`自动更新失败：${failureText(err)}`);
  }
}
