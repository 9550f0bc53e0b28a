import { describe, expect, it } from "vitest";
import { PROVIDERS, buildProviderRequest, failureText, providerDefaults, replyText, type AiPrompt, type HttpRequest } from "./aiProviders";

const task: AiPrompt = { purpose: "assistant", system: "SYS", user: "USER" };
const interview: AiPrompt = {
  purpose: "interview",
  persona: "PERSONA",
  history: [
    { role: "assistant", content: "（我是林昭。找我谈谈？有什么想问的，直说吧。）" },
    { role: "user", content: "你怕什么？" },
  ],
};

function request(settings: Parameters<typeof buildProviderRequest>[0], key: string, prompt: AiPrompt): HttpRequest {
  const built = buildProviderRequest(settings, key, prompt);
  if ("error" in built) throw new Error(built.error);
  return built;
}

describe("provider table", () => {
  it("lists the eight providers in the settings form's order, unknown ids falling back to local", () => {
    expect(PROVIDERS.map((p) => p.id)).toEqual(["deepseek", "qwen", "kimi", "doubao", "gemini", "openai", "anthropic", "local"]);
    expect(providerDefaults("gemini")).toEqual({ model: "gemini-1.5-flash", endpoint: "" });
    expect(providerDefaults("nonesuch")).toEqual({ model: "qwen2.5:7b", endpoint: "http://127.0.0.1:11434/v1/chat/completions" });
    for (const p of PROVIDERS.filter((p) => p.id !== "local" && p.id !== "gemini")) expect(p.endpoint).toMatch(/^https:\/\//);
  });
});

describe("request bodies, byte for byte", () => {
  it.each([
    {
      name: "chat completions, assistant task",
      settings: { provider: "deepseek", model: "" },
      prompt: task,
      url: "https://api.deepseek.com/v1/chat/completions",
      body: '{"model":"deepseek-chat","messages":[{"role":"system","content":"SYS"},{"role":"user","content":"USER"}],"temperature":0.7}',
    },
    {
      name: "chat completions, interview",
      settings: { provider: "openai", model: "gpt-x", apiEndpoint: "http://127.0.0.1:9/v1/x" },
      prompt: interview,
      url: "http://127.0.0.1:9/v1/x",
      body:
        '{"model":"gpt-x","messages":[{"role":"system","content":"PERSONA"},' +
        '{"role":"assistant","content":"（我是林昭。找我谈谈？有什么想问的，直说吧。）"},{"role":"user","content":"你怕什么？"}],"temperature":0.8}',
    },
    {
      name: "generateContent, assistant task (endpoint ignored, model encoded)",
      settings: { provider: "gemini", model: "a/b?c", apiEndpoint: "http://127.0.0.1:9/x" },
      prompt: task,
      url: "https://generativelanguage.googleapis.com/v1beta/models/a%2Fb%3Fc:generateContent",
      body: '{"contents":[{"role":"user","parts":[{"text":"SYS\\n\\nUSER"}]}],"generationConfig":{"temperature":0.7,"maxOutputTokens":2048}}',
    },
    {
      name: "generateContent, interview",
      settings: { provider: "gemini" },
      prompt: interview,
      url: "https://generativelanguage.googleapis.com/v1beta/models/gemini-1.5-flash:generateContent",
      body:
        '{"contents":[{"role":"user","parts":[{"text":"PERSONA\\n\\n[对话记录与当前问题]:\\n' +
        '我回答: （我是林昭。找我谈谈？有什么想问的，直说吧。）\\n作者问: 你怕什么？"}]}],' +
        '"generationConfig":{"temperature":0.8,"maxOutputTokens":1024}}',
    },
    {
      name: "messages, assistant task",
      settings: { provider: "anthropic" },
      prompt: task,
      url: "https://api.anthropic.com/v1/messages",
      body: '{"model":"claude-3-5-sonnet-latest","max_tokens":2048,"system":"SYS","messages":[{"role":"user","content":"USER"}],"temperature":0.7}',
    },
    {
      name: "messages, interview: the greeting moves into the system text so the turns open with the writer",
      settings: { provider: "anthropic", model: "m" },
      prompt: interview,
      url: "https://api.anthropic.com/v1/messages",
      body:
        '{"model":"m","max_tokens":1024,"system":"PERSONA\\n\\n【你已对作者说过的开场白】:\\n（我是林昭。找我谈谈？有什么想问的，直说吧。）",' +
        '"messages":[{"role":"user","content":"你怕什么？"}],"temperature":0.8}',
    },
  ])("$name", ({ settings, prompt, url, body }) => {
    const built = request(settings, "sk-1", prompt);
    expect(built.url).toBe(url);
    expect(built.body).toBe(body);
  });

  it("puts the key in each form's header and never in the URL", () => {
    const chat = request({ provider: "kimi" }, "sk-1", task);
    expect(chat.headers).toEqual({ "Content-Type": "application/json", Authorization: "Bearer sk-1" });
    const gemini = request({ provider: "gemini" }, "sk-1", task);
    expect(gemini.headers).toEqual({ "Content-Type": "application/json", "x-goog-api-key": "sk-1" });
    expect(gemini.url).not.toContain("sk-1");
    const messages = request({ provider: "anthropic" }, "sk-1", task);
    expect(messages.headers).toEqual({
      "Content-Type": "application/json",
      "x-api-key": "sk-1",
      "anthropic-version": "2023-06-01",
      "anthropic-dangerous-direct-browser-access": "true",
    });
    expect(request({ provider: "local" }, "", task).headers.Authorization).toBe("Bearer local");
  });

  it("refuses an unknown provider instead of sending nothing quietly", () => {
    expect(buildProviderRequest({ provider: "nonesuch" }, "k", task)).toEqual({ error: "不支持的 AI 服务提供商: nonesuch" });
  });
});

describe("reading replies", () => {
  it.each([
    ["chatCompletions", { choices: [{ message: { content: "好" } }] }, "好"],
    ["chatCompletions", { choices: [] }, ""],
    ["chatCompletions", { choices: [{ message: { content: { nested: 1 } } }] }, ""],
    ["chatCompletions", { choices: [{ message: { content: null } }] }, ""],
    ["generateContent", { candidates: [{ content: { parts: [{ text: "好" }] } }] }, "好"],
    ["generateContent", { candidates: [{ content: { parts: [{ text: ["x"] }] } }] }, ""],
    ["messages", { content: [{ type: "text", text: "好" }] }, "好"],
    ["messages", null, ""],
    ["messages", "text", ""],
  ] as const)("%s %j gives %j", (form, reply, text) => {
    expect(replyText(form, reply)).toBe(text);
  });

  it.each([
    [401, { error: { message: "Invalid API key" } }, "Invalid API key"],
    [500, {}, "HTTP 错误: 500"],
    [429, { error: "rate limited" }, "HTTP 错误: 429"],
    [400, { error: { message: { code: 1 } } }, "HTTP 错误: 400"],
  ])("status %i with %j fails with %j", (status, body, text) => {
    expect(failureText(status, body)).toBe(text);
  });
});
