// The form in which the writer chooses the AI provider, model, endpoint and
// key. The key is read from the credential store when the form opens, lives
// only in this form while it is open, and goes back to the store on save.
// A key the form has not read is never written: while the read runs the
// field waits, and after a failed read only a key the writer typed is saved.
import { useEffect, useState } from "react";
import { PROVIDERS, providerDefaults, type AiSettings } from "../../model/aiProviders";
import type { KeyReading } from "../../host/bridge";
import "./assistant.css";

export const KEY_READ_FAILED = "未能从系统凭据管理器读取已保存的 API 密钥，已保存的密钥不会被改动。原因：";
const KEY_READING = "正在从系统凭据管理器读取已保存的密钥...";

type KeyState = { state: "reading" } | { state: "read"; stored: string } | { state: "failed"; error: string };

/** The key to store on save: undefined leaves the stored key as it is. */
function keyToStore(keyState: KeyState, key: string): string | undefined {
  if (keyState.state === "read") return key !== keyState.stored ? key : undefined;
  if (keyState.state === "failed") return key !== "" ? key : undefined;
  return undefined;
}

export interface AiSettingsFormProps {
  settings: AiSettings;
  readKey(): Promise<KeyReading>;
  /** Null when saved, else the reason to show in the form. */
  onSave(settings: AiSettings, newKey: string | undefined): Promise<string | null>;
  onClose(): void;
}

export function AiSettingsForm(props: AiSettingsFormProps) {
  const [provider, setProvider] = useState(props.settings.provider ?? "gemini");
  const [model, setModel] = useState(props.settings.model ?? "");
  const [endpoint, setEndpoint] = useState(props.settings.apiEndpoint ?? "");
  const [allowSendBody, setAllowSendBody] = useState(props.settings.allowSendBody === true);
  const [key, setKey] = useState("");
  const [keyState, setKeyState] = useState<KeyState>({ state: "reading" });
  const [error, setError] = useState("");
  const [saving, setSaving] = useState(false);

  // Any change of the settings while open resets the fields.
  const { settings, readKey } = props;
  useEffect(() => {
    setProvider(settings.provider ?? "gemini");
    setModel(settings.model ?? "");
    setEndpoint(settings.apiEndpoint ?? "");
    setAllowSendBody(settings.allowSendBody === true);
  }, [settings]);
  useEffect(() => {
    let live = true;
    void readKey().then((reading) => {
      if (!live) return;
      if (reading.ok) {
        setKeyState({ state: "read", stored: reading.key });
        setKey(reading.key);
      } else {
        setKeyState({ state: "failed", error: reading.error });
      }
    });
    return () => {
      live = false;
    };
  }, [readKey]);

  const chooseProvider = (id: string) => {
    // A key entered for one provider is never sent to another: the field
    // empties until the writer enters the new provider's key.
    if (id !== provider) setKey("");
    setProvider(id);
    const defaults = providerDefaults(id);
    setModel(defaults.model);
    setEndpoint(defaults.endpoint);
  };

  const save = async () => {
    setSaving(true);
    const trimmed = endpoint.trim();
    const next: AiSettings = { provider, model, allowSendBody, ...(trimmed ? { apiEndpoint: trimmed } : {}) };
    const failure = await props.onSave(next, keyToStore(keyState, key));
    setSaving(false);
    if (failure) setError(failure);
    else props.onClose();
  };

  return (
    <div
      className="dialog-overlay"
      role="presentation"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) props.onClose();
      }}
    >
      <div className="dialog-card" role="dialog" aria-modal="true" aria-label="⚙️ 写作助手 AI API 配置中心">
        <div className="dialog-title-row">
          <h2 className="dialog-heading">⚙️ 写作助手 AI API 配置中心</h2>
          <button type="button" className="dialog-close" aria-label="关闭" onClick={props.onClose}>
            ✕
          </button>
        </div>
        <div className="ai-settings-form">
          <label>
            AI 服务提供商 (API Provider)
            <select value={provider} onChange={(e) => chooseProvider(e.target.value)}>
              {PROVIDERS.map((p) => (
                <option key={p.id} value={p.id}>
                  {p.label}
                </option>
              ))}
            </select>
          </label>
          {provider !== "local" && (
            <label>
              API Key
              <input
                type="password"
                autoComplete="off"
                value={key}
                disabled={keyState.state === "reading"}
                placeholder={keyState.state === "reading" ? KEY_READING : "请输入您的 " + provider + " API 密钥"}
                onChange={(e) => setKey(e.target.value)}
              />
            </label>
          )}
          <label>
            大模型名称 (LLM Model)
            <input value={model} placeholder="例如：gemini-1.5-flash, gpt-4o, qwen2.5:7b" onChange={(e) => setModel(e.target.value)} />
          </label>
          {provider === "doubao" && (
            <div className="ai-settings-hint">
              💡 豆包接口要求此栏填写在火山 Ark 平台创建的<strong>推理端点 ID</strong> (形如 <code>ep-xxxxxx</code>)
            </div>
          )}
          <label>
            API 自定义请求代理端点 (API Endpoint)
            <input
              value={endpoint}
              placeholder={provider === "local" ? providerDefaults("local").endpoint : "选填，使用第三方代理时配置"}
              onChange={(e) => setEndpoint(e.target.value)}
            />
          </label>
          <label className="ai-settings-check">
            <input id="privacy-toggle" type="checkbox" checked={allowSendBody} onChange={(e) => setAllowSendBody(e.target.checked)} />{" "}
            🔓 允许将当前章节正文发送给 AI 诊断或润色
          </label>
          <div className="ai-settings-hint">
            💡 安全建议：如果您非常在意自己未发表作的版权与泄漏风险，可以取消勾选此项。取消后，AI
            服务提供商只会收到本章的大纲概要与前情章节的摘要，而不会收到章节正文。
          </div>
          {keyState.state === "failed" && (
            <div className="assistant-error" role="alert">
              {KEY_READ_FAILED + keyState.error}
            </div>
          )}
          {error && (
            <div className="assistant-error" role="alert">
              {error}
            </div>
          )}
        </div>
        <div className="dialog-actions">
          <button type="button" className="button-secondary" onClick={props.onClose}>
            取消
          </button>
          <button type="button" className="button-primary" disabled={saving} onClick={() => void save()}>
            保存配置
          </button>
        </div>
      </div>
    </div>
  );
}
