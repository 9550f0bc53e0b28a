// The update service's answer to the page's check, and the pure rules the
// page applies to it: which address to download, whether to prompt at
// start-up, how to write sizes, and which platform the page runs on.
//
// Every field of the service's reply is checked for its type when it
// becomes an UpdateInfo: a field of another type reads as missing, so a
// malformed reply can never break the dialog that shows it.

export interface UpdateRelease {
  title?: string;
  publishedAt?: string;
  channel?: string;
  notes?: string;
}

export interface UpdateInfo {
  success?: boolean;
  message?: string;
  enabled?: boolean;
  updateAvailable?: boolean;
  latestVersion?: string;
  required?: boolean;
  release?: UpdateRelease;
  updaterReady?: boolean;
  updaterMessage?: string;
  downloadUrl?: string;
  platform?: string;
  downloads?: { windows?: string; macos?: string };
  downloadPageUrl?: string;
}

export type Platform = "windows" | "macos" | "unknown";
export type Arch = "aarch64" | "x86_64" | "unknown";

type Fields = Record<string, unknown>;

const isObject = (value: unknown): value is Fields =>
  value !== null && typeof value === "object" && !Array.isArray(value);

function pick<T>(from: Fields, keys: readonly string[], type: "string" | "boolean"): Partial<Record<string, T>> {
  const out: Partial<Record<string, T>> = {};
  for (const key of keys) if (typeof from[key] === type) out[key] = from[key] as T;
  return out;
}

/** The reply as an UpdateInfo, keeping only fields of the right type; null when it is not an object. */
export function toUpdateInfo(reply: unknown): UpdateInfo | null {
  if (!isObject(reply)) return null;
  const info: UpdateInfo = {
    ...pick<string>(reply, ["message", "latestVersion", "updaterMessage", "downloadUrl", "platform", "downloadPageUrl"], "string"),
    ...pick<boolean>(reply, ["success", "enabled", "updateAvailable", "required", "updaterReady"], "boolean"),
  };
  if (isObject(reply.release)) {
    info.release = pick<string>(reply.release, ["title", "publishedAt", "channel", "notes"], "string");
  }
  if (isObject(reply.downloads)) info.downloads = pick<string>(reply.downloads, ["windows", "macos"], "string");
  return info;
}

export interface NavigatorLike {
  platform?: string;
  userAgent?: string;
}

function currentNavigator(): NavigatorLike | undefined {
  return typeof navigator === "undefined" ? undefined : navigator;
}

export function detectPlatform(nav: NavigatorLike | undefined = currentNavigator()): Platform {
  if (!nav) return "unknown";
  const text = `${nav.platform ?? ""} ${nav.userAgent ?? ""}`.toLowerCase();
  if (text.includes("darwin")) return "macos";
  if (text.includes("win")) return "windows";
  if (text.includes("mac")) return "macos";
  return "unknown";
}

export function detectArch(nav: NavigatorLike | undefined = currentNavigator()): Arch {
  if (!nav) return "unknown";
  const agent = (nav.userAgent ?? "").toLowerCase();
  if (agent.includes("arm64") || agent.includes("aarch64")) return "aarch64";
  if (["wow64", "win64", "x86_64", "amd64"].some((word) => agent.includes(word))) return "x86_64";
  return "unknown";
}

export function pickDownloadUrl(info: UpdateInfo, platform: Platform = detectPlatform()): string {
  if (info.downloadUrl) return info.downloadUrl;
  const target = info.platform || platform;
  if (target === "windows" && info.downloads?.windows) return info.downloads.windows;
  if (target === "macos" && info.downloads?.macos) return info.downloads.macos;
  return info.downloadPageUrl ?? "";
}

export function formatBytes(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return "0 B";
  const units = ["B", "KB", "MB", "GB"];
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${unit === 0 ? Math.round(value) : value.toFixed(1)} ${units[unit]}`;
}

/** Version, publication time and requirement: an optional release is offered once per key. */
export function promptKey(info: UpdateInfo): string {
  return `${info.latestVersion ?? ""}:${info.release?.publishedAt ?? ""}:${info.required ? "required" : "normal"}`;
}

/** Whether the start-up check opens the dialog for this reply, given the last key shown. */
export function shouldPrompt(info: UpdateInfo, lastPrompted: string | null): boolean {
  if (info.enabled !== true || info.updateAvailable !== true) return false;
  return info.required === true || promptKey(info) !== lastPrompted;
}

export const WEB_PREVIEW_NO_INSTALL = "当前是网页预览环境，不能执行软件内自动更新。";
export const NO_PACKAGE_ADDRESS = "更新服务没有提供本平台的安装包地址，无法在软件内安装，请打开下载中心手动下载新版本。";

/**
 * Why installing inside the program cannot work, in the writer's words, or
 * the empty text when it can: the service says its updater is not ready, it
 * names no address, the page has no desktop host, or an installation
 * already failed. A required release can then still be closed, so the
 * writer is never locked out of the workspace, and it says why first
 * instead of closing without a word.
 */
export function installBlockedReason(info: UpdateInfo, desktopHost: boolean, installError: string): string {
  if (installError !== "") return installError;
  if (info.updaterReady === false) return info.updaterMessage || "后台还没有配置可自动安装的更新包。";
  if (!desktopHost) return WEB_PREVIEW_NO_INSTALL;
  if (pickDownloadUrl(info) === "") return NO_PACKAGE_ADDRESS;
  return "";
}
