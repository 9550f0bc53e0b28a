import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  checkDataRootAtStart,
  chooseDataRoot,
  confirmDataRoot,
  initialDataRootState,
  resolveDataRoot,
  type DataRootState,
} from "./dataRootFlows";
import { createWorkspaceStore } from "./workspaceStore";
import { STORAGE_KEYS } from "../host/storageKeys";

const DATA_ROOT_KEY = STORAGE_KEYS.dataRoot;
const DATA_ROOT_CONFIRMED_KEY = STORAGE_KEYS.dataRootConfirmed;

type Answer = unknown | ((args: Record<string, string>) => unknown);

/** A fake shell that answers each command from `answers`; an Error answer rejects with its text. */
function fakeShell(answers: Record<string, Answer>) {
  const calls: [string, Record<string, string>][] = [];
  const invoke = async (name: string, args: Record<string, string>) => {
    calls.push([name, args]);
    const answer = answers[name];
    const value = typeof answer === "function" ? (answer as (a: Record<string, string>) => unknown)(args) : answer;
    if (value instanceof Error) throw value.message;
    return value;
  };
  window.__QUILLORA__ = { invoke };
  return calls;
}

/** A workspace store holding `initial`; `history` lists the data-root state after each later change of it. */
function memoryStore(initial: Partial<DataRootState> = {}) {
  const store = createWorkspaceStore();
  store.updateDataRoot({ ...initialDataRootState, ...initial });
  const history: DataRootState[] = [];
  let last = store.getState().dataRoot;
  store.subscribe(() => {
    const state = store.getState().dataRoot;
    if (state !== last) history.push((last = state));
  });
  return { store, history, get state() { return store.getState().dataRoot; } };
}

const stored = () => [localStorage.getItem(DATA_ROOT_KEY), localStorage.getItem(DATA_ROOT_CONFIRMED_KEY)];

beforeEach(() => {
  vi.stubGlobal("alert", vi.fn());
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  delete window.__QUILLORA__;
  localStorage.clear();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("start-up check", () => {
  it.each([
    ["a confirmed root is taken silently", "/srv/小说", "true", { dataRoot: "/srv/小说", dialogOpen: false }],
    ["an unconfirmed root reopens the dialog", "/srv/小说", null, { dataRoot: "/srv/小说", dialogOpen: true }],
    ["only the text true confirms", "/srv/小说", "TRUE", { dataRoot: "/srv/小说", dialogOpen: true }],
  ])("%s", async (_case, root, flag, expected) => {
    const calls = fakeShell({});
    localStorage.setItem(DATA_ROOT_KEY, root);
    if (flag) localStorage.setItem(DATA_ROOT_CONFIRMED_KEY, flag);
    const s = memoryStore();
    await checkDataRootAtStart(s.store, () => true);
    expect(s.state).toMatchObject(expected);
    expect(calls).toEqual([]);
  });

  it("without a stored root shows the suggested one in the dialog", async () => {
    const calls = fakeShell({ get_default_projects_root: "/root/Documents/Quillora/Projects" });
    const s = memoryStore();
    await checkDataRootAtStart(s.store, () => true);
    expect(s.state).toMatchObject({ dataRoot: "/root/Documents/Quillora/Projects", dialogOpen: true });
    expect(calls).toEqual([["get_default_projects_root", {}]]);
  });

  it("opens the dialog without a path when no root can be suggested", async () => {
    fakeShell({ get_default_projects_root: new Error("无法确定默认目录") });
    const s = memoryStore();
    await checkDataRootAtStart(s.store, () => true);
    expect(s.state).toMatchObject({ dataRoot: "", dialogOpen: true });
  });

  it("drops a suggestion that arrives after the workspace unmounted", async () => {
    fakeShell({ get_default_projects_root: "/root/Documents/Quillora/Projects" });
    const s = memoryStore();
    await checkDataRootAtStart(s.store, () => false);
    expect(s.history).toEqual([]);
  });

  it("does nothing in web debug mode", async () => {
    const s = memoryStore();
    await checkDataRootAtStart(s.store, () => true);
    expect(s.history).toEqual([]);
  });
});

describe("confirming a data root", () => {
  it("stores the prepared path, closes the dialog and clears busy", async () => {
    const calls = fakeShell({ prepare_data_root: "/srv/小说" });
    const s = memoryStore({ dataRoot: " /srv/./小说 ", dialogOpen: true, error: "旧错误" });
    await expect(confirmDataRoot(s.store)).resolves.toBe(true);
    expect(calls).toEqual([["prepare_data_root", { rootDir: "/srv/./小说" }]]);
    expect(s.history[0]).toMatchObject({ busy: true, error: "" });
    expect(s.state).toEqual({ dataRoot: "/srv/小说", dialogOpen: false, busy: false, error: "" });
    expect(stored()).toEqual(["/srv/小说", "true"]);
  });

  it("keeps the refused path shown, with the bridge's alert and the dialog's own error", async () => {
    fakeShell({ prepare_data_root: new Error("不能使用系统目录作为数据目录") });
    const s = memoryStore({ dataRoot: "/usr", dialogOpen: true });
    await expect(confirmDataRoot(s.store)).resolves.toBe(false);
    expect(window.alert).toHaveBeenCalledWith("数据目录不可用：不能使用系统目录作为数据目录");
    expect(s.state).toEqual({ dataRoot: "/usr", dialogOpen: true, busy: false, error: "数据目录准备失败，请换一个目录后重试。" });
    expect(stored()).toEqual([null, null]);
  });

  it("refuses a path of blanks without calling anything", async () => {
    const calls = fakeShell({});
    const s = memoryStore({ dialogOpen: true });
    await expect(confirmDataRoot(s.store, "   ")).resolves.toBe(false);
    expect(s.state).toMatchObject({ error: "请先选择一个数据目录。", dialogOpen: true, busy: false });
    expect(calls).toEqual([]);
  });

  it("confirming another folder overwrites the stored path; the flag stays", async () => {
    fakeShell({ prepare_data_root: (args: Record<string, string>) => args.rootDir });
    localStorage.setItem(DATA_ROOT_KEY, "/srv/a");
    localStorage.setItem(DATA_ROOT_CONFIRMED_KEY, "true");
    const s = memoryStore({ dataRoot: "/srv/a" });
    await confirmDataRoot(s.store, "/srv/b");
    expect(stored()).toEqual(["/srv/b", "true"]);
  });

  it("succeeds at once in web debug mode and changes nothing", async () => {
    const s = memoryStore();
    await expect(confirmDataRoot(s.store, "/srv/a")).resolves.toBe(true);
    expect(s.history).toEqual([]);
  });
});

describe("choosing a data root", () => {
  it("starts the picker at the current root and confirms the choice", async () => {
    const calls = fakeShell({ select_directory_at: "/data/小说", prepare_data_root: "/data/小说" });
    const s = memoryStore({ dataRoot: "/srv/a", dialogOpen: true });
    await chooseDataRoot(s.store);
    expect(calls).toEqual([
      ["select_directory_at", { defaultDir: "/srv/a" }],
      ["prepare_data_root", { rootDir: "/data/小说" }],
    ]);
    expect(s.state).toMatchObject({ dataRoot: "/data/小说", dialogOpen: false });
  });

  it("changes nothing when the writer cancels the picker", async () => {
    const calls = fakeShell({ select_directory: null });
    const s = memoryStore({ dialogOpen: true });
    await chooseDataRoot(s.store);
    expect(calls).toEqual([["select_directory", {}]]);
    expect(s.history).toEqual([]);
  });

  it("shows the web debug text for a placeholder answer", async () => {
    vi.stubGlobal("prompt", vi.fn(() => "草稿"));
    const s = memoryStore({ dialogOpen: true });
    await chooseDataRoot(s.store);
    expect(s.state).toMatchObject({ error: "网页调试模式无法选择真实数据目录，请使用桌面端。", dataRoot: "" });
  });
});

describe("resolving the data root", () => {
  it("gives the confirmed root", async () => {
    const calls = fakeShell({});
    localStorage.setItem(DATA_ROOT_CONFIRMED_KEY, "true");
    const s = memoryStore({ dataRoot: "/srv/a" });
    await expect(resolveDataRoot(s.store)).resolves.toBe("/srv/a");
    expect(calls).toEqual([]);
    expect(s.history).toEqual([]);
  });

  it("opens the dialog on an unconfirmed root and gives nothing", async () => {
    const calls = fakeShell({});
    const s = memoryStore({ dataRoot: "/srv/a" });
    await expect(resolveDataRoot(s.store)).resolves.toBe("");
    expect(s.state).toMatchObject({ dataRoot: "/srv/a", dialogOpen: true });
    expect(calls).toEqual([]);
  });

  it.each([
    ["the suggested root", "/root/Documents/Quillora/Projects", "/root/Documents/Quillora/Projects"],
    ["no path when none is suggested", new Error("失败"), ""],
  ])("without a root opens the dialog with %s", async (_case, answer, expected) => {
    fakeShell({ get_default_projects_root: answer });
    localStorage.setItem(DATA_ROOT_CONFIRMED_KEY, "true");
    const s = memoryStore();
    await expect(resolveDataRoot(s.store)).resolves.toBe("");
    expect(s.state).toMatchObject({ dataRoot: expected, dialogOpen: true });
  });

  it("gives the empty text in web debug mode", async () => {
    const s = memoryStore({ dataRoot: "/srv/a" });
    await expect(resolveDataRoot(s.store)).resolves.toBe("");
    expect(s.history).toEqual([]);
  });
});
