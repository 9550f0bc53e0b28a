// The settings form never writes a key it has not read: saved while the read
// runs, or after a failed read, it leaves the stored key alone.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { KeyReading } from "../../host/bridge";
import { AiSettingsForm, KEY_READ_FAILED } from "./AiSettingsForm";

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

const settings = { provider: "openai", model: "gpt-4o", allowSendBody: true };

async function openForm(readKey: () => Promise<KeyReading>) {
  const onSave = vi.fn(async () => null);
  await act(async () => root.render(<AiSettingsForm settings={settings} readKey={readKey} onSave={onSave} onClose={() => {}} />));
  const keyInput = () => container.querySelector<HTMLInputElement>('input[type="password"]')!;
  return {
    onSave,
    keyInput,
    alerts: () => [...container.querySelectorAll('[role="alert"]')].map((el) => el.textContent),
    save: () => act(async () => [...container.querySelectorAll("button")].find((b) => b.textContent === "保存配置")!.click()),
    type: (text: string) =>
      act(async () => {
        const input = keyInput();
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, text);
        input.dispatchEvent(new Event("input", { bubbles: true }));
      }),
  };
}

describe("the key in the AI settings form", () => {
  it("is left alone when the form is saved before the key was read", async () => {
    const form = await openForm(() => new Promise<KeyReading>(() => {}));
    expect(form.keyInput().disabled).toBe(true);
    await form.save();
    expect(form.onSave).toHaveBeenCalledExactlyOnceWith(settings, undefined);
  });

  it("after a failed read shows the store's error and leaves the key alone, unless the writer types a new one", async () => {
    const form = await openForm(async () => ({ ok: false, error: "读取 AI 密钥失败: 钥匙环已锁定" }));
    expect(form.alerts()).toEqual([KEY_READ_FAILED + "读取 AI 密钥失败: 钥匙环已锁定"]);
    expect(form.keyInput().disabled).toBe(false);
    await form.save();
    expect(form.onSave).toHaveBeenLastCalledWith(settings, undefined);
    await form.type("sk-new");
    await form.save();
    expect(form.onSave).toHaveBeenLastCalledWith(settings, "sk-new");
  });

  it("once read, is stored only when changed", async () => {
    const form = await openForm(async () => ({ ok: true, key: "sk-old" }));
    expect(form.keyInput().value).toBe("sk-old");
    await form.save();
    expect(form.onSave).toHaveBeenLastCalledWith(settings, undefined);
    await form.type("");
    await form.save();
    expect(form.onSave).toHaveBeenLastCalledWith(settings, "");
  });
});
