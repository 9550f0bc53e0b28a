// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
// @ts-expect-error: a plain script of the test tree, without types
import { startFakeProvider } from "../../../e2e/fake-provider.mjs";
import type { AiContext } from "../model/aiContext";
import type { AiSettings, ChatMessage } from "../model/aiProviders";
import type { StoryEntity } from "../model/records";
import { requestAiCompletion, requestCharacterReply, withoutKey, type TransportOptions } from "./aiTransport";

interface Recorded {
  method: string;
  path: string;
  headers: Record<string, string>;
  body: unknown;
}
interface FakeProvider {
  url: string;
  requests: Recorded[];
  script(...replies: object[]): void;
  reset(): void;
  close(): Promise<void>;
}

let provider: FakeProvider;
beforeAll(async () => {
  provider = await startFakeProvider();
});
afterAll(async () => {
  await provider.close();
});
beforeEach(() => {
  provider.reset();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

const ctx: AiContext = {
  currentDocument: "正文",
  selectedText: "",
  currentSynopsis: "暂无概要",
  previousSummaries: "",
  relatedCharacters: [],
  relatedLocations: [],
  relatedTerms: [],
  userInstruction: "",
  tokenBudget: 8000,
};
const lin: StoryEntity = {
  id: "c1",
  type: "character",
  name: "林昭",
  aliases: [],
  description: "",
  fields: {},
  projectId: "p",
  createdAt: "",
  updatedAt: "",
};
const withKey = (key: string): TransportOptions => ({ readKey: async () => ({ ok: true, key }) });
const chat = (): AiSettings => ({ provider: "openai", apiEndpoint: provider.url + "/v1/chat/completions" });
const messages = (): AiSettings => ({ provider: "anthropic", apiEndpoint: provider.url + "/v1/messages" });

describe("assistant requests", () => {
  it.each([
    { name: "provider message on 401", reply: { status: 401, json: { error: { message: "Invalid API key" } } }, error: "AI 请求失败: Invalid API key" },
    { name: "HTML body on 500", reply: { status: 500, raw: "<html>oops</html>" }, error: "AI 请求失败: HTTP 错误: 500" },
    { name: "non-text error message", reply: { status: 502, json: { error: { message: ["x"] } } }, error: "AI 请求失败: HTTP 错误: 502" },
  ])("fails with the text of a $name", async ({ reply, error }) => {
    provider.script(reply);
    await expect(requestAiCompletion(chat(), ctx, "continue", "", withKey("sk-1"))).resolves.toEqual({ ok: false, error });
    expect(console.error).toHaveBeenCalledWith("AI Service Error:", error.slice("AI 请求失败: ".length));
  });

  it("fails with the JSON reader's words for a success reply that is not JSON", async () => {
    provider.script({ status: 200, raw: "<html>proxy login</html>" });
    const result = await requestAiCompletion(chat(), ctx, "continue", "", withKey("sk-1"));
    expect(result.ok).toBe(false);
    expect(!result.ok && result.error).toMatch(/^AI 请求失败: \S/);
  });

  it.each([
    ["a text", { text: "续写一" }, "续写一"],
    ["an object", { json: { choices: [{ message: { content: { text: "x" } } }] } }, "AI 未返回有效内容。"],
    ["null", { json: { choices: [{ message: { content: null } }] } }, "AI 未返回有效内容。"],
    ["nothing", { json: {} }, "AI 未返回有效内容。"],
  ])("reads a reply holding %s", async (_name, reply, text) => {
    provider.script(reply);
    const result = await requestAiCompletion(chat(), ctx, "continue", "", withKey("sk-1"));
    expect(result).toEqual({ ok: true, value: { text, citations: [] } });
  });

  it("sends nothing without a key, and nothing for polish without a selection", async () => {
    expect(await requestAiCompletion(chat(), ctx, "continue", "", withKey(""))).toEqual({
      ok: false,
      error: "请先点击 ⚙️ 配置 AI 服务提供商的 API Key！",
    });
    expect(await requestAiCompletion(chat(), ctx, "polish", "", withKey("sk-1"))).toEqual({
      ok: false,
      error: "请先在左侧手稿正文中划词选中需要润色的文字段落！",
    });
    expect(provider.requests).toEqual([]);
  });

  it("fails with the credential store's error when the key cannot be read, sending nothing", async () => {
    const failedRead: TransportOptions = { readKey: async () => ({ ok: false, error: "读取 AI 密钥失败: 钥匙环已锁定" }) };
    expect(await requestAiCompletion(chat(), ctx, "continue", "", failedRead)).toEqual({ ok: false, error: "读取 AI 密钥失败: 钥匙环已锁定" });
    expect(await requestCharacterReply(chat(), lin, [], failedRead)).toEqual({ ok: false, error: "读取 AI 密钥失败: 钥匙环已锁定" });
    expect(provider.requests).toEqual([]);
  });

  it("sends the key in each form's header", async () => {
    await requestAiCompletion(chat(), ctx, "check", "", withKey("sk-chat"));
    await requestAiCompletion(messages(), ctx, "check", "", withKey("sk-msg"));
    // The generateContent address is fixed; send it to the fake instead.
    const reroute: typeof fetch = (url, init) => fetch(provider.url + new URL(String(url)).pathname, init);
    const gemini = await requestAiCompletion({ provider: "gemini" }, ctx, "check", "", { ...withKey("sk-gem"), fetch: reroute });
    expect(gemini).toEqual({ ok: true, value: { text: "(fake reply)", citations: [] } });
    const [a, b, c] = provider.requests;
    expect(a.headers.authorization).toBe("Bearer sk-chat");
    expect([b.headers["x-api-key"], b.headers["anthropic-version"], b.headers["anthropic-dangerous-direct-browser-access"]]).toEqual([
      "sk-msg",
      "2023-06-01",
      "true",
    ]);
    expect([c.path, c.headers["x-goog-api-key"]]).toEqual(["/v1beta/models/gemini-1.5-flash:generateContent", "sk-gem"]);
  });

  it("ends a request that hangs with an error text", async () => {
    provider.script({ hang: true });
    const result = await requestAiCompletion(chat(), ctx, "continue", "", { ...withKey("sk-1"), timeoutMs: 200 });
    expect(result).toEqual({ ok: false, error: "AI 请求失败: 等待 AI 服务提供商回复超时" });
  });

  it("reports a provider nobody can reach and an unknown provider", async () => {
    const closed = await requestAiCompletion({ provider: "local", apiEndpoint: "http://127.0.0.1:1/v1/chat/completions" }, ctx, "continue", "", withKey(""));
    expect(closed.ok).toBe(false);
    expect(!closed.ok && closed.error.startsWith("AI 请求失败: ")).toBe(true);
    expect(await requestAiCompletion({ provider: "nonesuch" }, ctx, "continue", "", withKey("k"))).toEqual({
      ok: false,
      error: "AI 请求失败: 不支持的 AI 服务提供商: nonesuch",
    });
  });
});

describe("a key echoed back by the provider", () => {
  const key = "sk-proj-4d9e2a7b";
  it("is blanked in the text shown and in the console line", async () => {
    provider.script({ status: 401, json: { error: { message: `Incorrect API key provided: ${key} (Bearer ${key})` } } });
    await expect(requestAiCompletion(chat(), ctx, "continue", "", withKey(key))).resolves.toEqual({
      ok: false,
      error: "AI 请求失败: Incorrect API key provided: *** (Bearer ***)",
    });
    expect(console.error).toHaveBeenCalledWith("AI Service Error:", "Incorrect API key provided: *** (Bearer ***)");
  });

  it.each([
    { text: "bad key", key: "k", out: "bad ***ey" },
    { text: "Incorrect API key provided: q7Zk9.", key: "q7Zk9", out: "Incorrect API key provided: ***." },
    { text: "key sk-proj-4d9e2a7b!", key: "sk-proj-4d9e2a7b", out: "key ***!" },
    { text: "no key here", key: "", out: "no key here" },
  ])("withoutKey($text, $key)", ({ text, key, out }) => {
    expect(withoutKey(text, key)).toBe(out);
  });
});

describe("interview requests", () => {
  const history: ChatMessage[] = [
    { role: "assistant", content: "（我是林昭。找我谈谈？有什么想问的，直说吧。）" },
    { role: "user", content: "你好" },
  ];

  it("gives an empty text for an empty reply, and its own texts for failures", async () => {
    provider.script({ json: { content: [] } }, { status: 401, json: { error: { message: "bad key" } } });
    expect(await requestCharacterReply(messages(), lin, history, withKey("sk-z"))).toEqual({ ok: true, value: "" });
    expect(await requestCharacterReply(messages(), lin, history, withKey("sk-z"))).toEqual({ ok: false, error: "AI 采访连接失败: bad key" });
    expect(console.error).toHaveBeenCalledWith("Character Chat Error:", "bad key");
    expect(await requestCharacterReply(messages(), lin, history, withKey(""))).toEqual({
      ok: false,
      error: "请先在系统设置中配置 AI 服务提供商的 API Key！",
    });
    expect(provider.requests).toHaveLength(2);
    expect((provider.requests[0].body as { messages: ChatMessage[] }).messages).toEqual([{ role: "user", content: "你好" }]);
  });
});
