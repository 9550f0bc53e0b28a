import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DownloadEvent } from "../../host/updaterPlugin";
import { CHECK_FAILED, checkForUpdate, downloadReporter, InAppUpdateError, installUpdate, type UpdatePlugins, type UpdateProgress } from "./updateClient";

const respond = (status: number, body: string) =>
  vi.fn(async (_url: string | URL | Request, _init?: RequestInit) => new Response(body, { status }));

describe("checkForUpdate", () => {
  it("asks the check address with the query keys in order and no cache", async () => {
    const fetchFn = respond(200, JSON.stringify({ success: true, latestVersion: "2.2.0" }));
    const info = await checkForUpdate(fetchFn as unknown as typeof fetch, () => 1700000000123);
    expect(info).toEqual({ success: true, latestVersion: "2.2.0" });
    const [url, init] = fetchFn.mock.calls[0];
    const parsed = new URL(String(url));
    expect(parsed.pathname).toBe("/api/check_update.php");
    expect([...parsed.searchParams.keys()]).toEqual(["currentVersion", "platform", "arch", "_"]);
    expect(parsed.searchParams.get("currentVersion")).toBe("2.1.8");
    expect(parsed.searchParams.get("_")).toBe("1700000000123");
    expect(init).toMatchObject({ method: "GET", cache: "no-store", headers: { Accept: "application/json" } });
  });

  it.each([
    ["a failing status with the service's message", 500, JSON.stringify({ success: false, message: "服务维护中" }), "服务维护中"],
    ["an empty failing answer", 500, "", CHECK_FAILED],
    ["success false without a message", 200, JSON.stringify({ success: false }), CHECK_FAILED],
    ["a success status with a message but success not true", 200, JSON.stringify({ message: "未启用" }), "未启用"],
    ["a message that is not text", 200, JSON.stringify({ success: false, message: { code: 503 } }), '{"code":503}'],
    ["a body that is not JSON", 200, "<html>", CHECK_FAILED],
    ["a JSON list", 200, "[1]", CHECK_FAILED],
    ["a good reply with a failing status", 503, JSON.stringify({ success: true }), CHECK_FAILED],
  ])("fails on %s", async (_, status, body, message) => {
    await expect(checkForUpdate(respond(status, body) as unknown as typeof fetch)).rejects.toThrow(message);
  });

  // Each web view words a failed request its own way, in English.
  it.each(["Failed to fetch", "Load failed", "NetworkError when attempting to fetch resource."])(
    "tells a network failure (%s) in Chinese, naming the address",
    async (own) => {
      const fetchFn = vi.fn(async () => {
        throw new TypeError(own);
      });
      await expect(checkForUpdate(fetchFn as unknown as typeof fetch)).rejects.toThrow(
        "网络连接失败，无法访问 https://updates.quillora.app/api/check_update.php，请检查网络连接后重试。",
      );
    },
  );
});

describe("download progress", () => {
  const run = (events: DownloadEvent[]) => {
    const reports: UpdateProgress[] = [];
    const reporter = downloadReporter((p) => reports.push(p));
    events.forEach(reporter);
    return reports;
  };

  it("reports 50% half way through a 10 MB package", () => {
    const reports = run([
      { event: "Started", data: { contentLength: 10485760 } },
      { event: "Progress", data: { chunkLength: 2621440 } },
      { event: "Progress", data: { chunkLength: 2621440 } },
    ]);
    expect(reports[0]).toEqual({
      stage: "downloading",
      downloadedBytes: 0,
      totalBytes: 10485760,
      percent: 0,
      message: "开始下载更新包，共 10.0 MB。",
    });
    expect(reports[2]).toEqual({
      stage: "downloading",
      downloadedBytes: 5242880,
      totalBytes: 10485760,
      percent: 50,
      message: "正在下载更新包：50% (5.0 MB / 10.0 MB)",
    });
  });

  it("gives no percent without a content length, and caps it at 100", () => {
    const unknown = run([{ event: "Started", data: {} }, { event: "Progress", data: { chunkLength: 1536 } }]);
    expect(unknown.map((r) => [r.message, r.percent])).toEqual([
      ["开始下载更新包...", 0],
      ["正在下载更新包：1.5 KB", undefined],
    ]);
    const over = run([{ event: "Started", data: { contentLength: 100 } }, { event: "Progress", data: { chunkLength: 150 } }]);
    expect(over[1].percent).toBe(100);
  });

  it("starts counting again when a download starts again", () => {
    const reports = run([
      { event: "Started", data: { contentLength: 1000 } },
      { event: "Progress", data: { chunkLength: 900 } },
      { event: "Started", data: { contentLength: 1000 } },
      { event: "Progress", data: { chunkLength: 100 } },
    ]);
    expect(reports[3].percent).toBe(10);
  });
});

describe("installUpdate", () => {
  beforeEach(() => {
    Object.defineProperty(window, "__QUILLORA__", { value: { invoke: vi.fn() }, configurable: true });
  });
  afterEach(() => {
    delete (window as { __QUILLORA__?: unknown }).__QUILLORA__;
  });

  function plugins(over: Partial<UpdatePlugins> = {}) {
    const calls: string[] = [];
    const p: UpdatePlugins = {
      check: async (timeout) => {
        calls.push(`check ${timeout}`);
        return { version: "2.2.0" };
      },
      downloadAndInstall: async (onEvent, timeout) => {
        calls.push(`download ${timeout}`);
        onEvent({ event: "Started", data: { contentLength: 2048 } });
        onEvent({ event: "Progress", data: { chunkLength: 1024 } });
        onEvent({ event: "Progress", data: { chunkLength: 1024 } });
        onEvent({ event: "Finished", data: {} });
      },
      relaunch: async () => {
        calls.push("relaunch");
      },
      ...over,
    };
    return { load: async () => p, calls };
  }

  it("reports each stage in order, then restarts", async () => {
    const { load, calls } = plugins();
    const reports: UpdateProgress[] = [];
    await installUpdate((p) => reports.push(p), load);
    expect(reports.map((r) => `${r.stage}|${r.message}`)).toEqual([
      "checking|正在连接更新服务器...",
      "downloading|开始下载更新包，共 2.0 KB。",
      "downloading|正在下载更新包：50% (1.0 KB / 2.0 KB)",
      "downloading|正在下载更新包：100% (2.0 KB / 2.0 KB)",
      "installing|下载完成，正在安装更新...",
      "restarting|安装完成，正在重启Quillora...",
    ]);
    expect(calls).toEqual(["check 30000", "download 120000", "relaunch"]);
  });

  it.each<[string, Partial<UpdatePlugins>, RegExp]>([
    ["no installable update", { check: async () => null }, /^没有可安装的自动更新包。.*更新签名/],
    ["a refused signature (the shell rejects with text)", { downloadAndInstall: () => Promise.reject("更新包的签名验证失败 ") }, /^自动更新失败：更新包的签名验证失败$/],
    ["an error with a message", { check: () => Promise.reject(new Error("连接更新服务超时")) }, /^自动更新失败：连接更新服务超时$/],
    ["a failure without text", { relaunch: () => Promise.reject(new Error("")) }, /^自动更新失败：未知错误$/],
    ["a blank text", { check: () => Promise.reject("  ") }, /^自动更新失败：未知错误$/],
  ])("fails with an InAppUpdateError on %s", async (_, over, message) => {
    const { load } = plugins(over);
    const failure = await installUpdate(undefined, load).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(InAppUpdateError);
    expect((failure as Error).name).toBe("InAppUpdateError");
    expect((failure as Error).message).toMatch(message);
  });

  it("refuses to run outside the desktop host without loading the plug-ins", async () => {
    delete (window as { __QUILLORA__?: unknown }).__QUILLORA__;
    const load = vi.fn();
    await expect(installUpdate(undefined, load)).rejects.toThrow("当前是网页预览环境，不能执行软件内自动更新。");
    expect(load).not.toHaveBeenCalled();
  });
});
