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
 * inside an older settings text stays where it is until it has been moved
 * into the credential storage, so it is never lost on the way.
 */
export function writeAiSettingsAtStart(settings: AiSettingsRecord): void {
  if (typeof settings.apiKey === "string" && settings.apiKey !== "") return;
  storeAiSettings(settings);
}
