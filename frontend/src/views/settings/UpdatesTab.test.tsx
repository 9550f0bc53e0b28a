import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, expect, it } from "vitest";
import type { UpdateInfo } from "../../model/updateInfo";
import { initialUpdatesTabState, UpdatesTab, type UpdatesTabState } from "./UpdatesTab";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;

beforeEach(() => {
  container = document.createElement("div");
  document.body.appendChild(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

const offer: UpdateInfo = {
  success: true,
  enabled: true,
  updateAvailable: true,
  latestVersion: "2.2.0",
  release: { channel: "beta", notes: "一\n二" },
  downloadUrl: "https://d/x",
  downloadPageUrl: "https://d/page",
};

function view(state: Partial<UpdatesTabState>) {
  act(() =>
    root.render(
      <UpdatesTab state={{ ...initialUpdatesTabState, ...state }} onCheck={() => {}} onInstall={() => {}} onOpenDownloadCenter={() => {}} />,
    ),
  );
  const button = (name: string) => [...container.querySelectorAll("button")].find((b) => b.textContent === name);
  return {
    text: container.textContent ?? "",
    status: container.querySelector('[role="status"]')?.textContent ?? null,
    installDisabled: button("下载并安装")?.disabled ?? button("正在更新...")?.disabled,
    checkLabel: container.querySelector("button")?.textContent,
  };
}

it.each([
  { name: "nothing yet", state: {}, shows: "打开此页后会自动检查更新。", status: null, installDisabled: true },
  { name: "checking", state: { checking: true }, shows: "正在连接更新服务器...", status: null, installDisabled: true },
  { name: "an offer ready to install", state: { info: offer }, shows: "最新版本：v2.2.0 · beta", status: null, installDisabled: false },
  {
    name: "an offer the updater cannot install",
    state: { info: { ...offer, updaterReady: false } },
    shows: "发现新版本",
    status: "后台还没有配置可自动安装的更新包。",
    installDisabled: true,
  },
  {
    name: "an offer without a package for this platform",
    state: { info: { ...offer, downloadUrl: undefined, downloadPageUrl: undefined } },
    shows: "发现新版本",
    status: null,
    installDisabled: true,
  },
  { name: "up to date", state: { info: { ...offer, updateAvailable: false } }, shows: "当前已是最新版本", status: null, installDisabled: true },
  {
    name: "installing",
    state: { info: offer, installing: true, installMessage: "正在下载更新包：50%" },
    shows: "正在更新...",
    status: "正在下载更新包：50%",
    installDisabled: true,
  },
  {
    name: "a failed check beside the previous result",
    state: { info: offer, error: "检查更新失败，请稍后重试。" },
    shows: "检查更新失败，请稍后重试。发现新版本",
    status: null,
    installDisabled: false,
  },
])("$name", ({ state, shows, status, installDisabled }) => {
  const shown = view(state);
  expect(shown.text).toContain(shows);
  expect(shown.status).toBe(status);
  expect(shown.installDisabled).toBe(installDisabled);
});

it("labels the check button while a check runs", () => {
  expect([view({}).checkLabel, view({ checking: true }).checkLabel]).toEqual(["重新检查", "检查中..."]);
});
