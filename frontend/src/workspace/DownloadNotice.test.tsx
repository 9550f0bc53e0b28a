import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { DOWNLOAD_EVENT } from "../host/downloadEvents";
import { DownloadNotice } from "./DownloadNotice";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;

beforeEach(() => {
  container = document.createElement("div");
  document.body.appendChild(container);
  root = createRoot(container);
  act(() => root.render(<DownloadNotice />));
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

const send = (detail: unknown) => act(() => void window.dispatchEvent(new CustomEvent(DOWNLOAD_EVENT, { detail })));
const shown = () => container.querySelector('[data-testid="download-notice"]')?.textContent ?? null;

describe("the download notice", () => {
  // [what, event detail, notice text or null for none]
  const cases: [string, unknown, string | null][] = [
    ["saved", { path: "/home/w/下载/雾中书.json", ok: true }, "文件已保存到：/home/w/下载/雾中书.json×"],
    ["failed", { path: "/home/w/下载/雾中书.json", ok: false }, "文件保存失败：/home/w/下载/雾中书.json×"],
    ["failed before a path was chosen", { path: "", ok: false }, "文件保存失败。×"],
    ["no detail", null, null],
    ["a detail that is not a download", { path: 3, ok: "yes" }, null],
  ];
  it.each(cases)("%s", (_what, detail, text) => {
    send(detail);
    expect(shown()).toBe(text);
  });

  it("shows the latest download and closes on the button", () => {
    send({ path: "/a.json", ok: true });
    send({ path: "/b.txt", ok: true });
    expect(shown()).toBe("文件已保存到：/b.txt×");
    act(() => (container.querySelector("button[title='关闭']") as HTMLButtonElement).click());
    expect(shown()).toBeNull();
  });
});
