// The AI settings record as the workspace stores it: read once at start,
// written once at start and on every change, never with the provider key.
import { STORAGE_KEYS, readText, writeText } from "./storageKeys";

export type AiSettingsRecord = Record<string, unknown> & { apiKey?: string };

export const DEFAULT_AI_SETTINGS: AiSettingsRecord = {
  provider: "gemini",
  model: "gemini-1.5-flash",
  apiKey: "",
  allowSendBody: true,
};

export function readAiSettings(): AiSettingsRecord {
  const text = readText(STORAGE_KEYS.aiSettings);
  if (text === null) return { ...DEFAULT_AI_SETTINGS };
  try {
    const parsed: unknown = JSON.parse(text);
    if (parsed !== null && typeof parsed === "object" && !Array.isArray(parsed)) return parsed as AiSettingsRecord;
  } catch {
    // fall through to the defaults
  }
  return { ...DEFAULT_AI_SETTINGS };
}

export function storeAiSettings(settings: AiSettingsRecord): void {
  const { apiKey: _key, ...withoutKey } = settings;
  void _key;
  writeText(STORAGE_KEYS.aiSettings, JSON.stringify(withoutKey));
}

/**
 * Start-up: the settings text is written once, without the key. A key still
 * inside an older settings text is moved into the credential storage first;
 * if it cannot be stored there, the old text is left as it is rather than
 * losing the key. Otherwise the key is read from the credential storage.
 */
export async function settleAiSettingsAtStart(
  settings: AiSettingsRecord,
  credentials: { read(): Promise<string>; store(key: string): Promise<boolean> },
): Promise<string> {
  const oldKey = typeof settings.apiKey === "string" ? settings.apiKey : "";
  if (oldKey) {
    if (await credentials.store(oldKey)) storeAiSettings(settings);
    return oldKey;
  }
  storeAiSettings(settings);
  return credentials.read();
}
