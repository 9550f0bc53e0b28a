import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { UpdateInfo } from "../../model/updateInfo";
import { UpdateDialog, type UpdateDialogProps } from "./UpdateDialog";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;
let calls: string[];

const offer: UpdateInfo = {
  enabled: true,
  updateAvailable: true,
  latestVersion: "2.2.0",
  release: { title: "", notes: "  第一行\n<b>第二行</b>  " },
  downloadUrl: "https://d/x",
};

function render(extra: Partial<UpdateDialogProps>) {
  act(() =>
    root.render(
      <UpdateDialog
        isOpen
        update={offer}
        desktopHost
        onClose={() => calls.push("close")}
        onDownload={() => calls.push("download")}
        onOpenDownloadCenter={() => calls.push("center")}
        {...extra}
      />,
    ),
  );
}

const buttons = () => [...container.querySelectorAll("button")].map((b) => `${b.title || b.textContent}${b.disabled ? " (disabled)" : ""}`);
const status = () => container.querySelector(".update-status");

beforeEach(() => {
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  calls = [];
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe("UpdateDialog", () => {
  it("shows the release as text with the fallback heading", () => {
    render({});
    expect(container.querySelector("h2")?.textContent).toBe("发现Quillora新版本");
    expect(container.querySelector(".update-versions")?.textContent).toBe("当前 v2.1.8最新 v2.2.0");
    const notes = container.querySelector(".update-notes")!;
    expect(notes.textContent).toBe("第一行\n<b>第二行</b>");
    expect(notes.querySelector("b")).toBeNull();
    expect(buttons()).toEqual(["关闭", "稍后", "立即下载并安装"]);
    expect(status()).toBeNull();
  });

  it.each<[string, Partial<UpdateDialogProps>, string[]]>([
    ["a required release", { update: { ...offer, required: true } }, ["立即下载并安装"]],
    ["a required release without an address", { update: { ...offer, required: true, downloadUrl: undefined } }, ["关闭", "打开下载中心", "立即下载并安装 (disabled)"]],
    ["a required release whose installation failed", { update: { ...offer, required: true }, installError: "自动更新失败：x" }, ["关闭", "打开下载中心", "立即下载并安装"]],
    ["a required release in web mode", { update: { ...offer, required: true }, desktopHost: false }, ["关闭", "打开下载中心", "立即下载并安装"]],
    ["the updater not ready", { update: { ...offer, updaterReady: false } }, ["关闭", "稍后", "打开下载中心", "立即下载并安装 (disabled)"]],
    ["an installation running", { isInstalling: true, installMessage: "准备下载更新..." }, ["关闭", "稍后 (disabled)", "正在更新... (disabled)"]],
  ])("buttons for %s", (_, extra, expected) => {
    render(extra);
    expect(buttons()).toEqual(expected);
  });

  it.each<[string, Partial<UpdateDialogProps>, string | null, boolean]>([
    ["the running installation's message", { installMessage: "正在下载更新包：50% (5.0 MB / 10.0 MB)" }, "正在下载更新包：50% (5.0 MB / 10.0 MB)", false],
    ["the error before the message", { installMessage: "m", installError: "自动更新失败：未知错误" }, "自动更新失败：未知错误", true],
    ["the updater's message", { update: { ...offer, updaterReady: false, updaterMessage: "请手动下载" } }, "请手动下载", true],
    ["the fixed text", { update: { ...offer, updaterReady: false } }, "后台还没有配置可自动安装的更新包。", true],
    // A required release that cannot be installed here says why before the writer closes it.
    ["why a required release without an address cannot be installed", { update: { ...offer, required: true, downloadUrl: undefined } }, "更新服务没有提供本平台的安装包地址，无法在软件内安装，请打开下载中心手动下载新版本。", true],
    ["why a required release cannot be installed in web mode", { update: { ...offer, required: true }, desktopHost: false }, "当前是网页预览环境，不能执行软件内自动更新。", true],
    ["why a required release's updater is not ready", { update: { ...offer, required: true, updaterReady: false, updaterMessage: "请手动下载" } }, "请手动下载", true],
    ["nothing for a required release that can be installed", { update: { ...offer, required: true } }, null, false],
  ])("status box with %s", (_, extra, text, isError) => {
    render(extra);
    expect(status()?.textContent ?? null).toBe(text);
    expect(status()?.classList.contains("update-status-error") ?? false).toBe(isError);
  });

  it("closes on the darkened area only when it may be dismissed", () => {
    render({ update: { ...offer, required: true } });
    const overlay = container.querySelector(".update-overlay")!;
    act(() => overlay.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    act(() => container.querySelector(".update-card")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    expect(calls).toEqual([]);
    render({});
    act(() => container.querySelector(".update-card")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    act(() => container.querySelector(".update-overlay")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    expect(calls).toEqual(["close"]);
  });

  it("renders nothing while closed or without an offer", () => {
    render({ isOpen: false });
    expect(container.innerHTML).toBe("");
    render({ update: null });
    expect(container.innerHTML).toBe("");
  });
});
