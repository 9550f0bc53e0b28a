import { describe, expect, it } from "vitest";
import {
  detectArch,
  detectPlatform,
  formatBytes,
  installBlockedReason,
  NO_PACKAGE_ADDRESS,
  WEB_PREVIEW_NO_INSTALL,
  pickDownloadUrl,
  promptKey,
  shouldPrompt,
  toUpdateInfo,
  type UpdateInfo,
} from "./updateInfo";

describe("platform and processor detection", () => {
  it.each([
    ["MacIntel", "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "macos"],
    ["Win32", "Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "windows"],
    ["", "Darwin/23.0", "macos"],
    // "darwin" wins over the "win" inside it.
    ["", "something darwin", "macos"],
    ["Linux x86_64", "Mozilla/5.0 (X11; Linux x86_64)", "unknown"],
    ["", "", "unknown"],
  ])("platform %s / %s is %s", (platform, userAgent, expected) => {
    expect(detectPlatform({ platform, userAgent })).toBe(expected);
  });

  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "x86_64"],
    ["Mozilla/5.0 (Windows NT 6.1; WOW64)", "x86_64"],
    ["Mozilla/5.0 (X11; Linux x86_64)", "x86_64"],
    ["Mozilla/5.0 (X11; Linux aarch64)", "aarch64"],
    ["Mozilla/5.0 (Windows NT 10.0; ARM64; Win64)", "aarch64"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "unknown"],
  ])("agent %s is %s", (userAgent, expected) => {
    expect(detectArch({ userAgent })).toBe(expected);
  });

  it("gives unknown without a navigator", () => {
    expect(detectPlatform(undefined)).toBe("unknown");
    expect(detectArch(undefined)).toBe("unknown");
  });
});

describe("pickDownloadUrl", () => {
  const downloads = { windows: "https://d/win.exe", macos: "https://d/mac.dmg" };
  it.each<[string, UpdateInfo, "windows" | "macos" | "unknown", string]>([
    ["a direct address first", { downloadUrl: "https://d/x", downloads, downloadPageUrl: "https://p" }, "macos", "https://d/x"],
    ["the reply's platform over the detected one", { platform: "windows", downloads }, "macos", "https://d/win.exe"],
    ["the detected platform", { downloads }, "macos", "https://d/mac.dmg"],
    ["the page when the platform has no address", { downloads: { macos: "https://d/mac.dmg" }, downloadPageUrl: "https://p" }, "windows", "https://p"],
    ["the page on another system", { downloads, downloadPageUrl: "https://p" }, "unknown", "https://p"],
    ["nothing at all", {}, "windows", ""],
  ])("%s", (_, info, platform, expected) => {
    expect(pickDownloadUrl(info, platform)).toBe(expected);
  });
});

describe("formatBytes", () => {
  it.each([
    [512, "512 B"],
    [1536, "1.5 KB"],
    [1048576, "1.0 MB"],
    [5242880, "5.0 MB"],
    [5 * 1024 ** 4, "5120.0 GB"],
    [0, "0 B"],
    [-3, "0 B"],
    [Number.NaN, "0 B"],
    [Number.POSITIVE_INFINITY, "0 B"],
  ])("%s bytes read %s", (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });
});

describe("the start-up prompt", () => {
  const offer: UpdateInfo = {
    success: true,
    enabled: true,
    updateAvailable: true,
    required: false,
    latestVersion: "2.2.0",
    release: { publishedAt: "2026-01-02" },
  };

  it("keys on version, publication time and requirement", () => {
    expect(promptKey(offer)).toBe("2.2.0:2026-01-02:normal");
    expect(promptKey({ ...offer, required: true })).toBe("2.2.0:2026-01-02:required");
    expect(promptKey({ latestVersion: "2.2.0" })).toBe("2.2.0::normal");
  });

  it.each<[string, UpdateInfo, string | null, boolean]>([
    ["a new key", offer, null, true],
    ["the key already shown", offer, "2.2.0:2026-01-02:normal", false],
    ["a new publication of the same version", offer, "2.2.0:2026-01-01:normal", true],
    ["a required release, shown before", { ...offer, required: true }, "2.2.0:2026-01-02:required", true],
    ["updates turned off", { ...offer, enabled: false, required: true }, null, false],
    ["nothing newer", { ...offer, updateAvailable: false }, null, false],
    ["flags that are not booleans", toUpdateInfo({ ...offer, enabled: "true", updateAvailable: 1 })!, null, false],
  ])("%s", (_, info, last, expected) => {
    expect(shouldPrompt(info, last)).toBe(expected);
  });
});

describe("toUpdateInfo", () => {
  it("keeps fields of the right type and drops the others", () => {
    const info = toUpdateInfo({
      success: true,
      latestVersion: 220,
      required: "yes",
      release: { title: "新版", notes: ["一", "二"], publishedAt: null },
      downloads: ["https://d/x"],
      downloadPageUrl: "https://p",
      updaterReady: false,
    });
    expect(info).toEqual({ success: true, release: { title: "新版" }, downloadPageUrl: "https://p", updaterReady: false });
  });

  it.each([null, "text", 3, [1, 2]])("refuses %j as a reply", (reply) => {
    expect(toUpdateInfo(reply)).toBeNull();
  });
});

describe("installBlockedReason", () => {
  const ready: UpdateInfo = { downloadUrl: "https://d/x" };
  it.each<[string, UpdateInfo, boolean, string, string]>([
    ["ready in the desktop host", ready, true, "", ""],
    ["the updater is not ready", { ...ready, updaterReady: false, updaterMessage: "签名未上传" }, true, "", "签名未上传"],
    ["the updater is not ready, without a message", { ...ready, updaterReady: false }, true, "", "后台还没有配置可自动安装的更新包。"],
    ["no address", {}, true, "", NO_PACKAGE_ADDRESS],
    ["web mode", ready, false, "", WEB_PREVIEW_NO_INSTALL],
    ["an installation failed", ready, true, "自动更新失败：签名", "自动更新失败：签名"],
  ])("%s", (_, info, desktop, error, expected) => {
    expect(installBlockedReason(info, desktop, error)).toBe(expected);
  });
});
