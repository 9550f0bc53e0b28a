import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { STORAGE_KEYS } from "../../host/storageKeys";
import type { UpdateInfo } from "../../model/updateInfo";
import { createWorkspaceStore } from "../../state/workspaceStore";
import { InAppUpdateError } from "./updateClient";
import { runInstall, startUpdateCheck, UPDATER_NOT_CONFIGURED, type UpdateDeps } from "./updateFlows";

const offer: UpdateInfo = {
  success: true,
  enabled: true,
  updateAvailable: true,
  required: false,
  latestVersion: "2.2.0",
  release: { publishedAt: "2026-01-02" },
  downloadUrl: "https://d/x",
};

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function deps(info: UpdateInfo | Error, install: UpdateDeps["install"] = async () => {}): UpdateDeps {
  return { check: () => (info instanceof Error ? Promise.reject(info) : Promise.resolve(info)), install };
}

async function startOnce(info: UpdateInfo | Error) {
  const store = createWorkspaceStore();
  startUpdateCheck(store, deps(info));
  await settle();
  return store.getState().updates;
}

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("start-up check", () => {
  it("offers an optional release once per prompt key", async () => {
    expect((await startOnce(offer)).dialogOpen).toBe(true);
    expect(localStorage.getItem(STORAGE_KEYS.updateLastPrompted)).toBe("2.2.0:2026-01-02:normal");
    const second = await startOnce(offer);
    expect(second.dialogOpen).toBe(false);
    expect(second.info).toEqual(offer);  // still known, for the settings tab
    expect((await startOnce({ ...offer, latestVersion: "2.2.1" })).dialogOpen).toBe(true);
  });

  it("offers a required release at every start", async () => {
    for (let start = 0; start < 3; start += 1) expect((await startOnce({ ...offer, required: true })).dialogOpen).toBe(true);
  });

  it.each<[string, UpdateInfo]>([
    ["updates turned off", { ...offer, enabled: false, required: true }],
    ["nothing newer", { ...offer, updateAvailable: false }],
  ])("shows nothing and keeps nothing for %s", async (_, info) => {
    expect(await startOnce(info)).toMatchObject({ info: null, dialogOpen: false });
    expect(localStorage.getItem(STORAGE_KEYS.updateLastPrompted)).toBeNull();
  });

  it("only warns on the console when the check fails", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(await startOnce(new Error("检查更新失败，请稍后重试。"))).toMatchObject({ info: null, dialogOpen: false });
    expect(warn).toHaveBeenCalledWith("检查软件更新失败：", "检查更新失败，请稍后重试。");
  });

  it("drops an answer that arrives after the workspace has gone", async () => {
    const store = createWorkspaceStore();
    const stop = startUpdateCheck(store, deps(offer));
    stop();
    await settle();
    expect(store.getState().updates.dialogOpen).toBe(false);
    expect(localStorage.getItem(STORAGE_KEYS.updateLastPrompted)).toBeNull();
  });
});

describe("install handler", () => {
  function storeWith(info: UpdateInfo | null) {
    const store = createWorkspaceStore();
    store.updateUpdates({ info, dialogOpen: true });
    return store;
  }

  it("copies each report's message and ends no longer running", async () => {
    const store = storeWith(offer);
    const seen: Array<[boolean, string]> = [];
    store.subscribe(() => seen.push([store.getState().updates.installing, store.getState().updates.installMessage]));
    await runInstall(
      store,
      deps(offer, async (onProgress) => {
        onProgress({ stage: "downloading", message: "正在下载更新包：50% (5.0 MB / 10.0 MB)" });
      }),
    );
    expect(seen).toEqual([
      [true, "准备下载更新..."],
      [true, "正在下载更新包：50% (5.0 MB / 10.0 MB)"],
      [false, "正在下载更新包：50% (5.0 MB / 10.0 MB)"],
    ]);
    expect(store.getState().updates.installError).toBe("");
  });

  it.each<[string, UpdateInfo, unknown, string]>([
    ["the service's updater message", { ...offer, updaterReady: false, updaterMessage: "请手动下载" }, null, "请手动下载"],
    ["the fixed text when the updater is not ready", { ...offer, updaterReady: false }, null, UPDATER_NOT_CONFIGURED],
    ["the error's message", offer, new InAppUpdateError("自动更新失败：更新包的签名验证失败"), "自动更新失败：更新包的签名验证失败"],
    ["a fixed text for a failure that is not an error", offer, "boom", "自动更新失败，请稍后重试。"],
  ])("shows %s", async (_, info, failure, text) => {
    const store = storeWith(info);
    const install = vi.fn(() => Promise.reject(failure));
    await runInstall(store, deps(info, install));
    expect(store.getState().updates).toMatchObject({ installError: text, installing: false });
    expect(install).toHaveBeenCalledTimes(info.updaterReady === false ? 0 : 1);
  });

  it("does nothing without an offer", async () => {
    const store = storeWith(null);
    const install = vi.fn(async () => {});
    await runInstall(store, deps(offer, install));
    expect(install).not.toHaveBeenCalled();
  });
});
