// The writing assistant's panel: what the context holds, the instruction,
// the three tasks, and the output with its actions.
import type { AiTask } from "../../model/aiPrompts";
import { selectionPreview } from "./assistantTexts";
import "./assistant.css";

export interface AssistantPanelProps {
  hasItem: boolean;
  pills: string[];
  allowSendBody: boolean;
  selectedText: string;
  instruction: string;
  busy: boolean;
  output: string;
  citations: string[];
  error: string;
  onInstructionChange(text: string): void;
  onRun(task: AiTask): void;
  onCopy(): void;
  onApply(): void;
  onImportDraft(): void;
  /** False when the output was asked for another chapter than the one open now. */
  canApply: boolean;
  onOpenSettings(): void;
}

export function AssistantPanel(props: AssistantPanelProps) {
  return (
    <section className="assistant-panel" aria-label="AI 写作助手">
      <div className="assistant-head">
        <span>AI 写作助手</span>
        <button type="button" className="icon-button" title="配置 AI 服务提供商 API" onClick={props.onOpenSettings}>
          ⚙️
        </button>
      </div>
      {!props.hasItem ? (
        <p className="dialog-note">选择章节后开启 AI 灵感风暴</p>
      ) : (
        <>
          <div className="assistant-pills">
            本地打包上下文：
            {props.pills.length ? (
              props.pills.map((pill) => (
                <span key={pill} className="assistant-pill">
                  {pill}
                </span>
              ))
            ) : (
              <span className="dialog-note">暂无可用数据（请先新建卡片或添加大纲）</span>
            )}
          </div>
          <span className="assistant-badge">{props.allowSendBody ? "正文已关联" : "正文防泄露"}</span>
          {props.selectedText && <div>✨ 划词选中：{selectionPreview(props.selectedText)}</div>}
          <textarea
            rows={2}
            value={props.instruction}
            placeholder="对 AI 的附加指令（选填，如：节奏放缓、多些伏笔）..."
            onChange={(e) => props.onInstructionChange(e.target.value)}
          />
          <div className="assistant-actions">
            <button type="button" className="button-primary" disabled={props.busy} onClick={() => props.onRun("continue")}>
              续写建议
            </button>
            <button
              type="button"
              className="button-secondary"
              disabled={props.busy || !props.selectedText}
              title="请在正文手稿中划词选中需要润色的句子段落"
              onClick={() => props.onRun("polish")}
            >
              {props.selectedText ? "润色选中" : "划词后可润色"}
            </button>
            <button type="button" className="button-secondary" disabled={props.busy} onClick={() => props.onRun("check")}>
              🔬 章节体检
            </button>
          </div>
        </>
      )}
      {props.error && (
        <div className="assistant-error" role="alert">
          {props.error}
        </div>
      )}
      {props.busy ? (
        <div role="status">
          <span className="assistant-busy-icon">🔄</span> AI 正在深度读取世界观，思考中...
        </div>
      ) : (
        props.output && (
          <div className="assistant-output" aria-label="AI 建议方案">
            <strong>🤖 AI 建议方案：</strong>
            <div className="assistant-output-text">{props.output}</div>
            <div className="assistant-actions">
              <button type="button" className="button-secondary" title="复制内容" onClick={props.onCopy}>
                复制
              </button>
              <button type="button" className="button-secondary" title="导入备忘草稿区" onClick={props.onImportDraft}>
                📥 导入草稿
              </button>
              {props.selectedText && props.canApply && (
                <button type="button" className="button-secondary" onClick={props.onApply}>
                  🔴🟢 将润色成果作为「修订差异」写入正文
                </button>
              )}
            </div>
            {props.citations.length > 0 && <div className="dialog-note">🎯 检索依据：{props.citations.join("、")}</div>}
          </div>
        )
      )}
    </section>
  );
}
