// The writer's AI settings in local storage, always without the provider
// key: the key lives in the system's credential store and is read only when
// a request is sent. Settings written by older versions may still hold the
// key in the text; it is moved out at start, and the text is rewritten
// without it only once the credential store has taken it.
import { DEFAULT_AI_SETTINGS, type AiSettings } from "../model/aiProviders";
import type { KeyReading } from "./bridge";
import { STORAGE_KEYS, readText, writeText } from "./storageKeys";

type StoredSettings = Record<string, unknown>;

/** The parsed settings object, or null for no text, unreadable text or anything but an object. */
function readStored(): StoredSettings | null {
  const text = readText(STORAGE_KEYS.aiSettings);
  if (text === null) return null;
  try {
    const parsed: unknown = JSON.parse(text);
    if (parsed !== null && typeof parsed === "object" && !Array.isArray(parsed)) return parsed as StoredSettings;
  } catch {
    // unreadable: the defaults
  }
  return null;
}

function withoutKey(stored: StoredSettings): AiSettings {
  const { apiKey: _key, ...rest } = stored;
  void _key;
  return rest as AiSettings;
}

/** The settings as stored, missing keys left missing; the defaults when there are none. */
export function readAiSettings(): AiSettings {
  const stored = readStored();
  return stored ? withoutKey(stored) : { ...DEFAULT_AI_SETTINGS };
}

/** A key still kept inside an older settings text, else empty. */
export function readLegacyKey(): string {
  const key = readStored()?.apiKey;
  return typeof key === "string" ? key : "";
}

/**
 * The key for a request or for the settings form: the credential store's,
 * else one still waiting in an older settings text because the store
 * refused it at start. A failed read with no such key stays a failure.
 */
export async function readAiKey(readStoredKey: () => Promise<KeyReading>): Promise<KeyReading> {
  const stored = await readStoredKey();
  if (stored.ok && stored.key !== "") return stored;
  const legacy = readLegacyKey();
  return legacy !== "" ? { ok: true, key: legacy } : stored;
}

/** The settings text, without a key unless one is given that is still waiting to be moved to the credential store. */
function storeAiSettings(settings: AiSettings, waitingKey = ""): boolean {
  const text = { ...withoutKey(settings as StoredSettings), ...(waitingKey !== "" ? { apiKey: waitingKey } : {}) };
  return writeText(STORAGE_KEYS.aiSettings, JSON.stringify(text));
}

export const KEY_STORE_FAILED = "API 密钥未能保存到系统凭据管理器，设置未保存。";

/**
 * Start-up: the settings text is written once. A key found in it is first
 * handed to the credential store (replacing what was there); only when that
 * worked is the text rewritten without it, so the key is never lost.
 */
export async function writeAiSettingsAtStart(
  settings: AiSettings,
  storeKey: (key: string) => Promise<boolean>,
): Promise<void> {
  const legacy = readLegacyKey();
  if (legacy !== "" && !(await storeKey(legacy))) return;
  storeAiSettings(settings);
}

/**
 * Saving from the settings form: a changed key goes to the credential store
 * first; when the store refuses it, nothing is written and the reason is
 * given back for the form to show. Without a new key the text keeps a key
 * that is still waiting to be moved out of it. Null when all was saved.
 */
export async function saveAiSettings(
  settings: AiSettings,
  newKey: string | undefined,
  storeKey: (key: string) => Promise<boolean>,
): Promise<string | null> {
  if (newKey === undefined) {
    storeAiSettings(settings, readLegacyKey());
    return null;
  }
  if (!(await storeKey(newKey))) return KEY_STORE_FAILED;
  storeAiSettings(settings);
  return null;
}
