import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import * as bridge from "./bridge";
import { createProjectTemplate } from "../model/projects";

const state = createProjectTemplate(1, "雾港");
const created = { id: "id-1", title: "雾港" };

interface Case {
  name: string;
  call: () => Promise<unknown>;
  command: string;
  args: Record<string, string>;
  reply: unknown;
  result: unknown;
  failure: unknown;
  console: string;
  /** The alert shown for the back-end error "原因"; none when absent. */
  alert?: string;
  fallback: unknown;
}

const cases: Case[] = [
  {
    name: "selectDirectory from a folder",
    call: () => bridge.selectDirectory("/home/a"),
    command: "select_directory_at",
    args: { defaultDir: "/home/a" },
    reply: "/home/a/书稿",
    result: "/home/a/书稿",
    failure: null,
    console: "Failed to select directory:",
    alert: "选择文件夹失败：原因",
    fallback: null,
  },
  {
    name: "selectDirectory cancelled",
    call: () => bridge.selectDirectory(),
    command: "select_directory",
    args: {},
    reply: null,
    result: null,
    failure: null,
    console: "Failed to select directory:",
    alert: "选择文件夹失败：原因",
    fallback: null,
  },
  {
    name: "getDefaultProjectsRoot",
    call: () => bridge.getDefaultProjectsRoot(),
    command: "get_default_projects_root",
    args: {},
    reply: "/root/Documents/Quillora/Projects",
    result: "/root/Documents/Quillora/Projects",
    failure: null,
    console: "Failed to resolve default projects root:",
    fallback: null,
  },
  {
    name: "prepareDataRoot",
    call: () => bridge.prepareDataRoot(" /srv/小说 "),
    command: "prepare_data_root",
    args: { rootDir: " /srv/小说 " },
    reply: "/srv/小说",
    result: "/srv/小说",
    failure: null,
    console: "Failed to prepare data root:",
    alert: "数据目录不可用：原因",
    fallback: " /srv/小说 ",
  },
  {
    name: "reserveProjectDirectory",
    call: () => bridge.reserveProjectDirectory("/r", "雾港"),
    command: "reserve_project_directory",
    args: { rootDir: "/r", title: "雾港" },
    reply: "/r/雾港",
    result: "/r/雾港",
    failure: null,
    console: "Failed to reserve project directory:",
    alert: "创建项目目录失败：原因",
    fallback: null,
  },
  {
    name: "discardReservedProjectDirectory",
    call: () => bridge.discardReservedProjectDirectory("/r/雾港"),
    command: "discard_reserved_project_directory",
    args: { dirPath: "/r/雾港" },
    reply: null,
    result: true,
    failure: false,
    console: "Failed to discard reserved project directory:",
    fallback: false,
  },
  {
    name: "createProjectUnderRoot",
    call: () => bridge.createProjectUnderRoot("/r", "雾港"),
    command: "create_project_under_root",
    args: { rootDir: "/r", title: "雾港" },
    reply: JSON.stringify({ dirPath: "/r/雾港 (2)", stateJson: JSON.stringify(created) }),
    result: { ...created, dirPath: "/r/雾港 (2)" },
    failure: null,
    console: "Failed to create project in data root:",
    alert: "在数据目录中创建项目失败：原因",
    fallback: null,
  },
  {
    name: "copyProjectToRoot",
    call: () => bridge.copyProjectToRoot("/old/雾港", "/r", "雾港"),
    command: "copy_project_to_root",
    args: { sourceDir: "/old/雾港", rootDir: "/r", title: "雾港" },
    reply: "/r/雾港",
    result: "/r/雾港",
    failure: null,
    console: "Failed to copy project to data root:",
    alert: "迁移项目失败：原因",
    fallback: null,
  },
  {
    name: "loadProject",
    call: () => bridge.loadProject("/r/雾港"),
    command: "load_project",
    args: { dirPath: "/r/雾港" },
    reply: JSON.stringify(created),
    result: created,
    failure: null,
    console: "Failed to load project:",
    alert: "加载项目文件夹失败。\n原因",
    fallback: null,
  },
  {
    name: "saveProject",
    call: () => bridge.saveProject("/r/雾港", state),
    command: "save_project",
    args: { dirPath: "/r/雾港", stateJson: JSON.stringify(state, null, 2) },
    reply: null,
    result: true,
    failure: false,
    console: "Failed to save project:",
    fallback: false,
  },
  {
    name: "exportTxt",
    call: () => bridge.exportTxt("/r/雾港", "雾港.txt", "正文"),
    command: "export_txt",
    args: { dirPath: "/r/雾港", fileName: "雾港.txt", content: "正文" },
    reply: null,
    result: true,
    failure: false,
    console: "Failed to export txt:",
    alert: "导出失败：原因",
    fallback: false,
  },
  {
    name: "searchProject",
    call: () => bridge.searchProject("/r/雾港", "雨夜"),
    command: "search_project",
    args: { dirPath: "/r/雾港", query: "雨夜" },
    reply: [{ itemId: "c1", type: "chapter", title: "第一章", preview: "===雨夜===" }],
    result: [{ itemId: "c1", type: "chapter", title: "第一章", preview: "===雨夜===" }],
    failure: null,
    console: "Failed to run full-text search:",
    fallback: null,
  },
  {
    name: "backupProject",
    call: () => bridge.backupProject("/r/雾港"),
    command: "backup_project",
    args: { dirPath: "/r/雾港" },
    reply: null,
    result: true,
    failure: false,
    console: "Failed to back up project:",
    fallback: false,
  },
  {
    name: "listProjectBackups",
    call: () => bridge.listProjectBackups("/r/雾港"),
    command: "list_project_backups",
    args: { dirPath: "/r/雾港" },
    reply: [{ name: "auto-20260101-000000", type: "auto", time: "2026-01-01 00:00:00" }],
    result: [{ name: "auto-20260101-000000", type: "auto", time: "2026-01-01 00:00:00" }],
    failure: null,
    console: "Failed to list project backups:",
    fallback: null,
  },
  {
    name: "restoreProjectBackup",
    call: () => bridge.restoreProjectBackup("/r/雾港", "daily-20260101"),
    command: "restore_project_backup",
    args: { dirPath: "/r/雾港", backupName: "daily-20260101" },
    reply: null,
    result: true,
    failure: false,
    console: "Failed to restore project backup:",
    fallback: false,
  },
  {
    name: "openUrl",
    call: () => bridge.openUrl("https://example.org/下载"),
    command: "open_url",
    args: { url: "https://example.org/下载" },
    reply: null,
    result: true,
    failure: false,
    console: "Failed to open url:",
    fallback: true,
  },
  {
    name: "readProviderKey",
    call: () => bridge.readProviderKey(),
    command: "read_provider_key",
    args: {},
    reply: "sk-secret-1",
    result: { ok: true, key: "sk-secret-1" },
    failure: { ok: false, error: "原因" },
    console: "Failed to read the AI provider key from the credential store:",
    fallback: { ok: true, key: "" },
  },
  {
    name: "storeProviderKey",
    call: () => bridge.storeProviderKey("sk-secret-1"),
    command: "store_provider_key",
    args: { key: "sk-secret-1" },
    reply: null,
    result: true,
    failure: false,
    console: "Failed to store the AI provider key in the credential store:",
    fallback: true,
  },
];

let invoke: Mock<(name: string, args: Record<string, string>) => Promise<unknown>>;
let consoleError: Mock;
let alert: Mock;
let prompt: Mock;
let open: Mock;

beforeEach(() => {
  invoke = vi.fn();
  window.__QUILLORA__ = { invoke };
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {}) as unknown as Mock;
  alert = vi.fn();
  prompt = vi.fn();
  open = vi.fn();
  vi.stubGlobal("alert", alert);
  vi.stubGlobal("prompt", prompt);
  vi.stubGlobal("open", open);
});

afterEach(() => {
  delete window.__QUILLORA__;
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  localStorage.clear();
});

describe("bridge in the desktop host", () => {
  it.each(cases)("$name sends its command and converts the reply", async (c) => {
    invoke.mockResolvedValueOnce(c.reply);
    await expect(c.call()).resolves.toEqual(c.result);
    expect(invoke).toHaveBeenCalledExactlyOnceWith(c.command, c.args);
    expect(consoleError).not.toHaveBeenCalled();
    expect(alert).not.toHaveBeenCalled();
  });

  it.each(cases)("$name absorbs a failure: console line, alert where due, failure value", async (c) => {
    invoke.mockRejectedValueOnce("原因");
    await expect(c.call()).resolves.toEqual(c.failure);
    expect(consoleError).toHaveBeenCalledExactlyOnceWith(c.console, "原因");
    if (c.alert) expect(alert).toHaveBeenCalledExactlyOnceWith(c.alert);
    else expect(alert).not.toHaveBeenCalled();
  });

  it("passes the back end's error text byte for byte, also from an Error", async () => {
    invoke.mockRejectedValueOnce(new Error("数据根目录不能位于系统目录：/usr"));
    await bridge.prepareDataRoot("/usr");
    expect(alert).toHaveBeenCalledWith("数据目录不可用：数据根目录不能位于系统目录：/usr");
  });

  it.each([
    ["a reply that is not JSON", "{not json"],
    ["a stateJson that does not parse", JSON.stringify({ dirPath: "/r/x", stateJson: "{" })],
    ["a reply without dirPath", JSON.stringify({ stateJson: "{}" })],
  ])("createProjectUnderRoot fails as a whole on %s", async (_case, reply) => {
    invoke.mockResolvedValueOnce(reply);
    await expect(bridge.createProjectUnderRoot("/r", "x")).resolves.toBeNull();
    expect(consoleError).toHaveBeenCalledOnce();
    expect(consoleError.mock.calls[0][0]).toBe("Failed to create project in data root:");
    expect(alert).toHaveBeenCalledOnce();
  });

  it.each([
    [
      "a folder without a database",
      "当前文件夹不包含有效的 project.sqlite 数据库，请选择正确的项目目录。",
      "加载项目文件夹失败，请确认该目录中包含 project.sqlite 文件。\n当前文件夹不包含有效的 project.sqlite 数据库，请选择正确的项目目录。",
    ],
    [
      "data nested too deep",
      "无法加载项目：数据的嵌套层数超过 200 层，已拒绝读取（文件可能已损坏或被改动）。",
      "加载项目文件夹失败。\n无法加载项目：数据的嵌套层数超过 200 层，已拒绝读取（文件可能已损坏或被改动）。",
    ],
  ])("loadProject's alert for %s gives the real reason", async (_case, reason, shown) => {
    invoke.mockRejectedValueOnce(reason);
    await expect(bridge.loadProject("/r/x")).resolves.toBeNull();
    expect(alert).toHaveBeenCalledExactlyOnceWith(shown);
  });

  it("loadProject rejects a reply that is not a project object", async () => {
    invoke.mockResolvedValueOnce("[1,2]");
    await expect(bridge.loadProject("/r/x")).resolves.toBeNull();
    expect(alert).toHaveBeenCalledOnce();
  });

  it.each([
    ["saveProject", () => bridge.saveProject("browser://雾港", state), false],
    ["saveProject without a folder", () => bridge.saveProject("", state), false],
    ["searchProject", () => bridge.searchProject("browser://雾港", "雨"), null],
    ["backupProject", () => bridge.backupProject("browser://雾港"), false],
    ["listProjectBackups", () => bridge.listProjectBackups("browser://雾港"), null],
    ["restoreProjectBackup", () => bridge.restoreProjectBackup("browser://雾港", "auto-1"), false],
  ])("%s of a local project calls nothing", async (_name, call, expected) => {
    await expect(call()).resolves.toBe(expected);
    expect(invoke).not.toHaveBeenCalled();
  });

  it("never logs the provider key", async () => {
    invoke.mockRejectedValue("凭据存储不可用");
    await bridge.storeProviderKey("sk-secret-1");
    await bridge.readProviderKey();
    expect(JSON.stringify(consoleError.mock.calls)).not.toContain("sk-secret-1");
  });
});

describe("bridge in web debug mode", () => {
  beforeEach(() => {
    delete window.__QUILLORA__;
  });

  it.each(cases.filter((c) => !["openUrl", "selectDirectory from a folder", "selectDirectory cancelled"].includes(c.name)))(
    "$name answers its fallback without a console line",
    async (c) => {
      await expect(c.call()).resolves.toEqual(c.fallback);
      expect(invoke).not.toHaveBeenCalled();
      expect(consoleError).not.toHaveBeenCalled();
      expect(alert).not.toHaveBeenCalled();
    },
  );

  it.each([
    ["草稿", "browser://草稿"],
    ["", null],
    [null, null],
  ])("selectDirectory asks with its prompt; answer %j gives %j", async (answer, expected) => {
    prompt.mockReturnValueOnce(answer);
    await expect(bridge.selectDirectory("/ignored")).resolves.toBe(expected);
    expect(prompt).toHaveBeenCalledExactlyOnceWith("请输入你想创建/加载的项目虚拟路径名（仅作为网页调试占位）：", "我的小说本地目录");
  });

  it.each(["https://example.org/a", "HTTP://example.org"])("openUrl opens %s in a new window", async (url) => {
    await expect(bridge.openUrl(url)).resolves.toBe(true);
    expect(open).toHaveBeenCalledExactlyOnceWith(url, "_blank", "noopener,noreferrer");
  });

  it.each(["javascript:alert(1)", "file:///etc/passwd", "mailto:a@b.c", "example.org", " https://x"])(
    "openUrl refuses %s like the back end",
    async (url) => {
      await expect(bridge.openUrl(url)).resolves.toBe(false);
      expect(open).not.toHaveBeenCalled();
    },
  );

  it("keeps the provider key in page memory only", async () => {
    await expect(bridge.storeProviderKey("sk-secret-2")).resolves.toBe(true);
    await expect(bridge.readProviderKey()).resolves.toEqual({ ok: true, key: "sk-secret-2" });
    expect(JSON.stringify({ ...localStorage })).not.toContain("sk-secret-2");
    await bridge.storeProviderKey("");
    await expect(bridge.readProviderKey()).resolves.toEqual({ ok: true, key: "" });
  });

  it("notices the host appearing: detection runs on every call", async () => {
    await expect(bridge.getDefaultProjectsRoot()).resolves.toBeNull();
    window.__QUILLORA__ = { invoke };
    invoke.mockResolvedValueOnce("/srv/n");
    await expect(bridge.getDefaultProjectsRoot()).resolves.toBe("/srv/n");
    expect(bridge.isDesktopHost()).toBe(true);
  });
});
