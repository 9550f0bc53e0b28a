import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setNotifyPort, type NotifyPort } from "../../host/notify";
import { ImportDialog } from "./ImportDialog";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;
let previousPort: NotifyPort;

beforeEach(() => {
  previousPort = setNotifyPort({ notify: () => undefined, confirm: () => true, ask: () => null });
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  act(() => root.render(<ImportDialog isOpen onClose={() => undefined} onImportComplete={vi.fn()} />));
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
  setNotifyPort(previousPort);
});

const nameField = () => container.querySelector<HTMLInputElement>('input[placeholder="请输入小说名称..."]')!;
const fileInput = () => container.querySelector<HTMLInputElement>('input[type="file"]')!;

async function typeName(text: string) {
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(nameField(), text);
    nameField().dispatchEvent(new Event("input", { bubbles: true }));
  });
}

async function chooseFiles(...names: string[]) {
  const files = names.map((name) => new File(["第一章\n正文\n"], name, { type: "text/plain" }));
  const input = fileInput();
  Object.defineProperty(input, "files", { value: files, configurable: true });
  await act(async () => {
    input.dispatchEvent(new Event("change", { bubbles: true }));
  });
  // Reading and splitting pause between slices: wait until the preview holds the choice.
  await vi.waitFor(() => expect(container.querySelectorAll(".import-row").length).toBe(names.length));
}

async function multiMode() {
  const button = [...container.querySelectorAll("button")].find((b) => b.textContent?.includes("多文件批量导入"))!;
  await act(async () => button.click());
}

describe("the novel name when a file is chosen", () => {
  it.each<[string, () => Promise<void>, string]>([
    ["a second file gives its own name", () => chooseFiles("第二部.txt"), "第二部"],
    ["a name the writer typed stays", () => typeName("我的书").then(() => chooseFiles("第二部.txt")), "我的书"],
    ["a typed name cleared again takes the file's", () => typeName("").then(() => chooseFiles("第二部.txt")), "第二部"],
    ["chapter files in multi mode take the batch name", () => multiMode().then(() => chooseFiles("1.txt", "2.txt")), "导入的本地小说项目"],
  ])("%s", async (_name, next, expected) => {
    await chooseFiles("雾港纪事.txt");
    expect(nameField().value).toBe("雾港纪事");
    await next();
    expect(nameField().value).toBe(expected);
  });

  it("keeps a typed name through multi mode's choice", async () => {
    await typeName("我的书");
    await multiMode();
    await chooseFiles("1.txt", "2.txt");
    expect(nameField().value).toBe("我的书");
  });
});
