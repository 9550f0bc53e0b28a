// Sends one request to the writer's AI provider from the page and brings back
// one reply text, or one error text. The key is read from the credential
// store for each request and is never logged: console lines carry message
// texts only, never headers, URLs or request options.
import {
  AI_TEXTS,
  EMPTY_REPLY_TEXT,
  buildProviderRequest,
  failureText,
  providerOf,
  replyText,
  type AiPrompt,
  type AiSettings,
  type ChatMessage,
} from "../model/aiProviders";
import type { AiContext } from "../model/aiContext";
import { NO_SELECTION_TEXT, citations, interviewPersona, systemText, userText, type AiTask } from "../model/aiPrompts";
import type { StoryEntity } from "../model/records";
import { readProviderKey, type KeyReading } from "./bridge";
import { readAiKey } from "./aiSettings";

export type AiOutcome<T> = { ok: true; value: T } | { ok: false; error: string };

export interface AiResult {
  text: string;
  citations: string[];
}

export interface TransportOptions {
  fetch?: typeof fetch;
  readKey?: () => Promise<KeyReading>;
  /** A request that hangs longer than this ends with an error text. */
  timeoutMs?: number;
}

/** Providers can take a long while on a long chapter; this only ends a request that hangs. */
export const REQUEST_TIME_LIMIT_MS = 180_000;

class RequestFailure extends Error {}

async function sendPrompt(settings: AiSettings, key: string, prompt: AiPrompt, options: TransportOptions): Promise<string> {
  const request = buildProviderRequest(settings, key, prompt);
  if ("error" in request) throw new RequestFailure(request.error);
  const form = providerOf(settings.provider)!.wireForm;
  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, options.timeoutMs ?? REQUEST_TIME_LIMIT_MS);
  try {
    const send = options.fetch ?? fetch;
    const response = await send(request.url, {
      method: "POST",
      headers: request.headers,
      body: request.body,
      signal: controller.signal,
    });
    if (!response.ok) {
      let body: unknown = {};
      try {
        body = await response.json();
      } catch {
        // an unreadable error body counts as an empty object
      }
      throw new RequestFailure(failureText(response.status, body));
    }
    return replyText(form, await response.json());
  } catch (err) {
    if (timedOut) throw new RequestFailure(AI_TEXTS.timedOut);
    throw err;
  } finally {
    clearTimeout(timer);
  }
}

function messageOf(err: unknown): string {
  if (err instanceof Error) return err.message;
  return typeof err === "string" ? err : "";
}

/**
 * A failure's text with the provider key blanked out: some services echo the
 * key back in their error, and the text is shown and goes to the console,
 * whose errors the diagnostics log keeps. Every key is blanked, however
 * short: a short key is still the writer's secret.
 */
export function withoutKey(text: string, key: string): string {
  return key === "" ? text : text.split(key).join("***");
}

const defaultKey = () => readAiKey(readProviderKey);

/** The key to send, or the text to fail with: the credential store's error, or the missing-key text. */
async function keyFor(settings: AiSettings, options: TransportOptions, missingText: string): Promise<AiOutcome<string>> {
  const reading = await (options.readKey ?? defaultKey)();
  const key = reading.ok ? reading.key : "";
  if (key !== "" || settings.provider === "local") return { ok: true, value: key };
  return { ok: false, error: reading.ok ? missingText : reading.error };
}

export async function requestAiCompletion(
  settings: AiSettings,
  ctx: AiContext,
  task: AiTask,
  instruction: string,
  options: TransportOptions = {},
): Promise<AiOutcome<AiResult>> {
  if (task === "polish" && !ctx.selectedText) return { ok: false, error: NO_SELECTION_TEXT };
  const keyed = await keyFor(settings, options, AI_TEXTS.missingKeyAssistant);
  if (!keyed.ok) return keyed;
  const key = keyed.value;
  const prompt: AiPrompt = { purpose: "assistant", system: systemText(task), user: userText(ctx, task, instruction) };
  try {
    const text = await sendPrompt(settings, key, prompt, options);
    const form = providerOf(settings.provider)!.wireForm;
    return { ok: true, value: { text: text || EMPTY_REPLY_TEXT[form], citations: citations(ctx) } };
  } catch (err) {
    const message = withoutKey(messageOf(err), key);
    console.error("AI Service Error:", message);
    return { ok: false, error: AI_TEXTS.failedAssistant + (message || AI_TEXTS.unknownAssistant) };
  }
}

export async function requestCharacterReply(
  settings: AiSettings,
  character: StoryEntity,
  history: ChatMessage[],
  options: TransportOptions = {},
): Promise<AiOutcome<string>> {
  const keyed = await keyFor(settings, options, AI_TEXTS.missingKeyInterview);
  if (!keyed.ok) return keyed;
  const key = keyed.value;
  const prompt: AiPrompt = { purpose: "interview", persona: interviewPersona(character), history };
  try {
    return { ok: true, value: await sendPrompt(settings, key, prompt, options) };
  } catch (err) {
    const message = withoutKey(messageOf(err), key);
    console.error("Character Chat Error:", message);
    return { ok: false, error: AI_TEXTS.failedInterview + (message || AI_TEXTS.unknownInterview) };
  }
}
