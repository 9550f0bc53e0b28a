import { beforeEach, describe, expect, it } from "vitest";
import { KEY_STORE_FAILED, readAiKey, readAiSettings, saveAiSettings, writeAiSettingsAtStart } from "./aiSettings";
import { STORAGE_KEYS } from "./storageKeys";

const stored = () => window.localStorage.getItem(STORAGE_KEYS.aiSettings);
const put = (text: string) => window.localStorage.setItem(STORAGE_KEYS.aiSettings, text);

function keyStore(works: boolean) {
  const keys: string[] = [];
  return { keys, store: async (key: string) => (keys.push(key), works) };
}

beforeEach(() => window.localStorage.clear());

describe("reading the settings", () => {
  it.each([
    ["no text", null, { provider: "gemini", model: "gemini-1.5-flash", allowSendBody: true }],
    ["unreadable text", "{oops", { provider: "gemini", model: "gemini-1.5-flash", allowSendBody: true }],
    ["a number", "42", { provider: "gemini", model: "gemini-1.5-flash", allowSendBody: true }],
    ["an array", "[1]", { provider: "gemini", model: "gemini-1.5-flash", allowSendBody: true }],
    ["a partial object, left partial", '{"provider":"kimi"}', { provider: "kimi" }],
    ["an old text with the key", '{"provider":"openai","apiKey":"sk-old"}', { provider: "openai" }],
  ])("%s", (_name, text, expected) => {
    if (text !== null) put(text);
    expect(readAiSettings()).toEqual(expected);
  });
});

describe("moving an old key out at start", () => {
  it("rewrites the text without the key once the credential store took it", async () => {
    put('{"provider":"openai","apiKey":"sk-old"}');
    const keys = keyStore(true);
    await writeAiSettingsAtStart(readAiSettings(), keys.store);
    expect(keys.keys).toEqual(["sk-old"]);
    expect(stored()).toBe('{"provider":"openai"}');
  });

  it("keeps the key in the text, still usable, when the credential store refuses it", async () => {
    put('{"provider":"openai","apiKey":"sk-old"}');
    const keys = keyStore(false);
    await writeAiSettingsAtStart(readAiSettings(), keys.store);
    expect(stored()).toBe('{"provider":"openai","apiKey":"sk-old"}');
    expect(await readAiKey(async () => ({ ok: true, key: "" }))).toEqual({ ok: true, key: "sk-old" });
    expect(await readAiKey(async () => ({ ok: false, error: "读取 AI 密钥失败: 已锁定" }))).toEqual({ ok: true, key: "sk-old" });
    expect(await readAiKey(async () => ({ ok: true, key: "sk-store" }))).toEqual({ ok: true, key: "sk-store" });
  });

  it("keeps the refused key in the text through later saves of the form, until a new key is stored", async () => {
    put('{"provider":"openai","apiKey":"sk-old"}');
    await writeAiSettingsAtStart(readAiSettings(), keyStore(false).store);
    const keys = keyStore(true);
    expect(await saveAiSettings({ provider: "openai", model: "gpt-4o" }, undefined, keys.store)).toBeNull();
    expect(JSON.parse(stored()!)).toEqual({ provider: "openai", model: "gpt-4o", apiKey: "sk-old" });
    expect(await readAiKey(async () => ({ ok: true, key: "" }))).toEqual({ ok: true, key: "sk-old" });
    expect(await saveAiSettings({ provider: "openai" }, "sk-new", keys.store)).toBeNull();
    expect(keys.keys).toEqual(["sk-new"]);
    expect(stored()).toBe('{"provider":"openai"}');
  });

  it("writes the defaults once when nothing was stored, touching no key", async () => {
    const keys = keyStore(true);
    await writeAiSettingsAtStart(readAiSettings(), keys.store);
    expect(keys.keys).toEqual([]);
    expect(JSON.parse(stored()!)).toEqual({ provider: "gemini", model: "gemini-1.5-flash", allowSendBody: true });
  });
});

describe("reading the key", () => {
  it("gives a failed read of the credential store back as a failure, not as no key", async () => {
    expect(await readAiKey(async () => ({ ok: false, error: "读取 AI 密钥失败: 已锁定" }))).toEqual({ ok: false, error: "读取 AI 密钥失败: 已锁定" });
  });
});

describe("saving from the form", () => {
  it("stores a changed key first and writes nothing when that fails", async () => {
    put('{"provider":"gemini"}');
    expect(await saveAiSettings({ provider: "kimi" }, "sk-new", keyStore(false).store)).toBe(KEY_STORE_FAILED);
    expect(stored()).toBe('{"provider":"gemini"}');
    const keys = keyStore(true);
    expect(await saveAiSettings({ provider: "kimi" }, "sk-new", keys.store)).toBeNull();
    expect(keys.keys).toEqual(["sk-new"]);
    expect(stored()).toBe('{"provider":"kimi"}');
  });
});
