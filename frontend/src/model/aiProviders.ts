// The AI providers the writer can choose, and everything about a request to
// one of them that does not need the network: the URL, the headers and the
// JSON body of each of the three wire forms, the reply text's place in a
// reply, and the error texts. The transport (host/aiTransport.ts) only sends
// what is built here.

export type WireForm = "chatCompletions" | "generateContent" | "messages";

export interface ProviderInfo {
  id: string;
  label: string;
  defaultModel: string;
  wireForm: WireForm;
  /** Empty for generateContent, whose URL is built from the model. */
  endpoint: string;
  keyNeeded: boolean;
}

/** In the order the settings form lists them. */
export const PROVIDERS: readonly ProviderInfo[] = [
  {
    id: "deepseek",
    label: "DeepSeek (深度求索)",
    defaultModel: "deepseek-chat",
    wireForm: "chatCompletions",
    endpoint: "https://api.deepseek.com/v1/chat/completions",
    keyNeeded: true,
  },
  {
    id: "qwen",
    label: "通义千问 (Qwen / 阿里)",
    defaultModel: "qwen-plus",
    wireForm: "chatCompletions",
    endpoint: "https://dashscope.aliyuncs.com/compatible-mode/v1/chat/completions",
    keyNeeded: true,
  },
  {
    id: "kimi",
    label: "Kimi (Moonshot / 月之暗面)",
    defaultModel: "moonshot-v1-8k",
    wireForm: "chatCompletions",
    endpoint: "https://api.moonshot.cn/v1/chat/completions",
    keyNeeded: true,
  },
  {
    id: "doubao",
    label: "豆包大模型 (Doubao / 字节)",
    defaultModel: "ep-请配置推理端点ID",
    wireForm: "chatCompletions",
    endpoint: "https://ark.cn-beijing.volces.com/api/v3/chat/completions",
    keyNeeded: true,
  },
  {
    id: "gemini",
    label: "Google Gemini AI",
    defaultModel: "gemini-1.5-flash",
    wireForm: "generateContent",
    endpoint: "",
    keyNeeded: true,
  },
  {
    id: "openai",
    label: "OpenAI (ChatGPT)",
    defaultModel: "gpt-4o",
    wireForm: "chatCompletions",
    endpoint: "https://api.openai.com/v1/chat/completions",
    keyNeeded: true,
  },
  {
    id: "anthropic",
    label: "Anthropic (Claude)",
    defaultModel: "claude-3-5-sonnet-latest",
    wireForm: "messages",
    endpoint: "https://api.anthropic.com/v1/messages",
    keyNeeded: true,
  },
  {
    id: "local",
    label: "Ollama / LM Studio (本地离线大模型)",
    defaultModel: "qwen2.5:7b",
    wireForm: "chatCompletions",
    endpoint: "http://127.0.0.1:11434/v1/chat/completions",
    keyNeeded: false,
  },
];

const GEMINI_BASE = "https://generativelanguage.googleapis.com/v1beta/models/";
/** Local servers do not check the bearer key, but some refuse a request without one. */
export const LOCAL_PLACEHOLDER_KEY = "local";
export const MESSAGES_API_VERSION = "2023-06-01";

export function providerOf(id: unknown): ProviderInfo | undefined {
  return PROVIDERS.find((p) => p.id === id);
}

/** Default model and endpoint; any id not in the table gives the `local` row. */
export function providerDefaults(id: unknown): { model: string; endpoint: string } {
  const row = providerOf(id) ?? providerOf("local")!;
  return { model: row.defaultModel, endpoint: row.endpoint };
}

/**
 * The writer's AI settings as the page keeps them: never the key, which
 * lives in the credential store. Missing keys keep their meaning (no model:
 * the provider's default; no `allowSendBody`: off; no endpoint: the default).
 */
export interface AiSettings {
  provider?: string;
  model?: string;
  apiEndpoint?: string;
  allowSendBody?: boolean;
}

export const DEFAULT_AI_SETTINGS: Readonly<AiSettings> = {
  provider: "gemini",
  model: "gemini-1.5-flash",
  allowSendBody: true,
};

export interface ChatMessage {
  role: "user" | "assistant";
  content: string;
}

/** What is said to the model: an assistant task, or a turn of the interview. */
export type AiPrompt =
  | { purpose: "assistant"; system: string; user: string }
  | { purpose: "interview"; persona: string; history: ChatMessage[] };

export interface HttpRequest {
  url: string;
  headers: Record<string, string>;
  body: string;
}

export const AI_TEXTS = {
  missingKeyAssistant: "请先点击 ⚙️ 配置 AI 服务提供商的 API Key！",
  missingKeyInterview: "请先在系统设置中配置 AI 服务提供商的 API Key！",
  failedAssistant: "AI 请求失败: ",
  failedInterview: "AI 采访连接失败: ",
  unknownAssistant: "未知连接错误",
  unknownInterview: "网络异常",
  unknownProvider: "不支持的 AI 服务提供商: ",
  timedOut: "等待 AI 服务提供商回复超时",
} as const;

export const EMPTY_REPLY_TEXT: Record<WireForm, string> = {
  chatCompletions: "AI 未返回有效内容。",
  generateContent: "Gemini 未返回有效内容。",
  messages: "Anthropic 未返回有效内容。",
};

/** The model to send: the settings' own when it is a non-empty text, else the provider's default. */
export function modelFor(settings: AiSettings, provider: ProviderInfo): string {
  return typeof settings.model === "string" && settings.model !== "" ? settings.model : provider.defaultModel;
}

function endpointFor(settings: AiSettings, provider: ProviderInfo): string {
  return typeof settings.apiEndpoint === "string" && settings.apiEndpoint !== "" ? settings.apiEndpoint : provider.endpoint;
}

/** The interview as one text, for the form that carries a single user turn. */
function transcript(persona: string, history: ChatMessage[]): string {
  const lines = history.map((m) => (m.role === "user" ? "作者问" : "我回答") + ": " + m.content);
  return persona + "\n\n[对话记录与当前问题]:\n" + lines.join("\n");
}

/**
 * The messages form wants the conversation to open with a user turn, but the
 * interview opens with the character's greeting. Leading character turns are
 * told to the model in the system text instead, so nothing is lost.
 */
function openWithUserTurn(persona: string, history: ChatMessage[]): { system: string; messages: ChatMessage[] } {
  let first = 0;
  while (first < history.length && history[first].role !== "user") first++;
  const said = history.slice(0, first).map((m) => m.content);
  const system = said.length ? persona + "\n\n【你已对作者说过的开场白】:\n" + said.join("\n") : persona;
  return { system, messages: history.slice(first).map(({ role, content }) => ({ role, content })) };
}

/**
 * The request to send, or an error text when there is none to send: an
 * unknown provider. The caller checks the key before this.
 */
export function buildProviderRequest(settings: AiSettings, key: string, prompt: AiPrompt): HttpRequest | { error: string } {
  const provider = providerOf(settings.provider);
  if (!provider) return { error: AI_TEXTS.unknownProvider + String(settings.provider) };
  const model = modelFor(settings, provider);
  const interview = prompt.purpose === "interview";
  const temperature = interview ? 0.8 : 0.7;
  const maxTokens = interview ? 1024 : 2048;
  const json = { "Content-Type": "application/json" };

  switch (provider.wireForm) {
    case "chatCompletions": {
      const messages = interview
        ? [{ role: "system", content: prompt.persona }, ...prompt.history.map(({ role, content }) => ({ role, content }))]
        : [
            { role: "system", content: prompt.system },
            { role: "user", content: prompt.user },
          ];
      return {
        url: endpointFor(settings, provider),
        headers: { ...json, Authorization: "Bearer " + (key || LOCAL_PLACEHOLDER_KEY) },
        body: JSON.stringify({ model, messages, temperature }),
      };
    }
    case "generateContent": {
      const text = interview ? transcript(prompt.persona, prompt.history) : prompt.system + "\n\n" + prompt.user;
      return {
        url: GEMINI_BASE + encodeURIComponent(model) + ":generateContent",
        headers: { ...json, "x-goog-api-key": key },
        body: JSON.stringify({
          contents: [{ role: "user", parts: [{ text }] }],
          generationConfig: { temperature, maxOutputTokens: maxTokens },
        }),
      };
    }
    case "messages": {
      const { system, messages } = interview
        ? openWithUserTurn(prompt.persona, prompt.history)
        : { system: prompt.system, messages: [{ role: "user", content: prompt.user }] };
      return {
        url: endpointFor(settings, provider),
        headers: {
          ...json,
          "x-api-key": key,
          "anthropic-version": MESSAGES_API_VERSION,
          "anthropic-dangerous-direct-browser-access": "true",
        },
        body: JSON.stringify({ model, max_tokens: maxTokens, system, messages, temperature }),
      };
    }
  }
}

const at = (value: unknown, key: string | number): unknown =>
  value !== null && typeof value === "object" ? (value as Record<string | number, unknown>)[key] : undefined;

/** The reply text of a success reply; empty when it is missing or is not a text. */
export function replyText(form: WireForm, reply: unknown): string {
  let text: unknown;
  if (form === "chatCompletions") text = at(at(at(at(reply, "choices"), 0), "message"), "content");
  else if (form === "generateContent") text = at(at(at(at(at(at(reply, "candidates"), 0), "content"), "parts"), 0), "text");
  else text = at(at(at(reply, "content"), 0), "text");
  return typeof text === "string" ? text : "";
}

/** What a non-success reply says went wrong: the provider's message, else the status. */
export function failureText(status: number, reply: unknown): string {
  const message = at(at(reply, "error"), "message");
  if (typeof message === "string" && message !== "") return message;
  return "HTTP 错误: " + status;
}
