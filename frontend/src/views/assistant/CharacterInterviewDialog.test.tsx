import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
// @ts-expect-error: a plain script of the test tree, without types
import { startFakeProvider } from "../../../../e2e/fake-provider.mjs";
import type { AiSettings, ChatMessage } from "../../model/aiProviders";
import { T0 } from "../../model/binderFixtures";
import type { StoryEntity } from "../../model/records";
import { requestCharacterReply } from "../../host/aiTransport";
import { setNotifyPort } from "../../host/notify";
import { CharacterInterviewDialog, type CharacterInterviewDialogProps } from "./CharacterInterviewDialog";
import { FAILED_REPLY } from "./interview";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

interface FakeProvider {
  url: string;
  requests: { body: { messages: ChatMessage[] } }[];
  script(...replies: object[]): void;
  reset(): void;
  close(): Promise<void>;
}

const character = (id: string, name: string, role = ""): StoryEntity => ({
  id,
  type: "character",
  name,
  aliases: [],
  description: "",
  fields: role ? { role } : {},
  projectId: "p",
  createdAt: T0,
  updatedAt: T0,
});
const lin = character("c1", "林昭", "主角");
const shen = character("c2", "沈月");
const city: StoryEntity = { ...character("l1", "雾城"), type: "location" };

let provider: FakeProvider;
let container: HTMLDivElement;
let root: Root;
let settings: AiSettings;

beforeAll(async () => {
  provider = await startFakeProvider();
});
afterAll(async () => {
  await provider.close();
});
beforeEach(() => {
  provider.reset();
  settings = { provider: "openai", apiEndpoint: provider.url + "/v1/chat/completions" };
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

const send: CharacterInterviewDialogProps["send"] = (s, c, h) => requestCharacterReply(s, c, h, { readKey: async () => ({ ok: true, key: "sk-test" }) });

function render(extra: Partial<CharacterInterviewDialogProps> = {}) {
  act(() =>
    root.render(
      <CharacterInterviewDialog open onClose={() => undefined} entities={[city, lin, shen]} settings={settings} send={send} {...extra} />,
    ),
  );
}

const texts = () => [...container.querySelectorAll(".interview-message:not(.interview-typing) .interview-text")].map((e) => e.textContent);
const input = () => container.querySelector<HTMLInputElement>(".interview-input-row input")!;

async function ask(question: string, press: "click" | "enter" = "click") {
  await act(async () => {
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    setValue.call(input(), question);
    input().dispatchEvent(new Event("input", { bubbles: true }));
  });
  await act(async () => {
    if (press === "enter") input().dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    else container.querySelector<HTMLButtonElement>('button[title="发送消息"]')!.click();
  });
}

async function settle(count: number) {
  await vi.waitFor(() => expect(texts()).toHaveLength(count), { timeout: 5000 });
}

describe("character interview", () => {
  it("carries a failure note forward as an earlier reply with the next question", async () => {
    render({ initialCharacterId: "c1" });
    expect(texts()).toEqual(["（我是林昭。找我谈谈？有什么想问的，直说吧。）"]);
    expect([...container.querySelectorAll("option")].map((o) => o.textContent)).toEqual(["👤 林昭 (主角)", "👤 沈月"]);

    provider.script({ status: 500, raw: "<html>down</html>" }, { text: "我什么都不怕。" });
    await ask("你怕什么？");
    await settle(3);
    expect(texts()[2]).toBe(FAILED_REPLY);

    await ask("真的？", "enter");
    await settle(5);
    expect(texts()[4]).toBe("我什么都不怕。");
    expect(provider.requests[1].body.messages.slice(1)).toEqual([
      { role: "assistant", content: "（我是林昭。找我谈谈？有什么想问的，直说吧。）" },
      { role: "user", content: "你怕什么？" },
      { role: "assistant", content: FAILED_REPLY },
      { role: "user", content: "真的？" },
    ]);
    expect(provider.requests[1].body.messages[0]).toMatchObject({ role: "system" });
  });

  it("sends nothing for a blank question or an Enter that ends a composition", async () => {
    render();
    await ask("   ");
    await act(async () => {
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
      setValue.call(input(), "ni");
      input().dispatchEvent(new Event("input", { bubbles: true }));
    });
    await act(async () => {
      input().dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", keyCode: 229, bubbles: true }));
    });
    expect(provider.requests).toHaveLength(0);
    expect(input().value).toBe("ni");
  });

  it("starts over when the character changes, and clears after the writer agrees", async () => {
    render();
    expect(texts()).toEqual(["（我是林昭。找我谈谈？有什么想问的，直说吧。）"]);
    provider.script({ text: "嗯。" });
    await ask("你好");
    await settle(3);

    const previous = setNotifyPort({ notify: () => undefined, confirm: () => true, ask: () => null });
    try {
      await act(async () => container.querySelector<HTMLButtonElement>('button[title="清空对话"]')!.click());
    } finally {
      setNotifyPort(previous);
    }
    expect(texts()).toEqual(["（我是林昭。对话已清空，想重新谈点什么？）"]);
    expect(container.querySelector('button[title="清空对话"]')).toBeNull();

    render({ initialCharacterId: "c2" });
    expect(texts()).toEqual(["（我是沈月。找我谈谈？有什么想问的，直说吧。）"]);
  });

  it("explains what to do when the bible has no characters", () => {
    render({ entities: [city] });
    expect(container.textContent).toContain("设定库里没有找到“角色”类型实体。");
    expect(input().disabled).toBe(true);
    expect(input().placeholder).toBe("请先选择角色...");
  });
});
