// The consistency panel: the two checks, the counters, the filters and the
// issue cards with their triage buttons. Every action calls back.
import type { ConsistencyIssue, IssueStatus } from "./consistencyRules";
import { countBySeverity, linkedChapterTitle, visibleIssues } from "./issueList";

export interface ConsistencyPanelProps {
  hasItem: boolean;
  issues: readonly ConsistencyIssue[];
  localBusy: boolean;
  aiBusy: boolean;
  error: string;
  success: string;
  showIgnored: boolean;
  showResolved: boolean;
  onLocalCheck: () => void;
  onAiCheck: () => void;
  onReset: () => void;
  onShowIgnored: (on: boolean) => void;
  onShowResolved: (on: boolean) => void;
  onStatus: (issueId: string, status: IssueStatus) => void;
  onOpenChapter: (title: string) => void;
}

const TYPE_BADGES: Record<string, string> = {
  character: "👤 角色设定",
  location: "📍 地点设定",
  timeline: "⏳ 时间线",
  foreshadowing: "🎣 前情伏笔",
  style: "🗣️ 对白腔调",
};

const SEVERITY_LABELS: Record<string, string> = { error: "🔴 错误", warning: "🟡 警告" };

type Triage = [label: string, status: IssueStatus, title?: string];

const TRIAGE: Record<IssueStatus, Triage[]> = {
  active: [
    ["解决了", "resolved", "标记为已手动改好解决"],
    ["忽略", "ignored", "此冲突为合理艺术加工，选择性忽略"],
    ["稍后", "snoozed", "改天再改，稍后处理"],
  ],
  resolved: [
    ["激活", "active"],
    ["忽略", "ignored"],
  ],
  ignored: [
    ["解决了", "resolved"],
    ["恢复", "active"],
  ],
  snoozed: [
    ["解决了", "resolved"],
    ["忽略", "ignored"],
    ["恢复", "active"],
  ],
};

export function ConsistencyPanel(props: ConsistencyPanelProps) {
  const busy = props.localBusy || props.aiBusy;
  const counts = countBySeverity(props.issues);
  const shown = visibleIssues(props.issues, props.showIgnored, props.showResolved);
  return (
    <section className="consistency-panel" aria-label="设定一致性体检">
      <div className="consistency-checks">
        <button type="button" className="button-primary" disabled={busy || !props.hasItem} onClick={props.onLocalCheck}>
          {props.localBusy ? "正在扫描..." : "🔍 极速体检"}
        </button>
        <button type="button" className="button-secondary" disabled={busy || !props.hasItem} onClick={props.onAiCheck}>
          {props.aiBusy ? "AI 校对中..." : "🤖 AI 深度校对"}
        </button>
      </div>
      {props.issues.length > 0 && (
        <button type="button" className="consistency-reset" onClick={props.onReset}>
          🗑️ 重置列表
        </button>
      )}
      {props.error && (
        <div className="consistency-error" role="alert">
          {props.error}
        </div>
      )}
      {props.success && (
        <div className="consistency-success" role="status">
          {props.success}
        </div>
      )}
      {!props.hasItem ? (
        <p className="consistency-empty">选择章节后开启设定体检</p>
      ) : (
        <>
          <div className="consistency-counters">
            <span data-testid="count-error">🔴 严重冲突 {counts.error}</span>
            <span data-testid="count-warning">🟡 疑似警告 {counts.warning}</span>
            <span data-testid="count-info">🔵 设定指引 {counts.info}</span>
          </div>
          {props.issues.length > 0 && (
            <div className="consistency-filters">
              <label>
                <input type="checkbox" checked={props.showIgnored} onChange={(e) => props.onShowIgnored(e.target.checked)} />
                已忽略
              </label>
              <label>
                <input type="checkbox" checked={props.showResolved} onChange={(e) => props.onShowResolved(e.target.checked)} />
                已处理
              </label>
            </div>
          )}
          {shown.length === 0 ? (
            <div className="consistency-empty">
              <p>🎉 章节设定毫无漏洞！</p>
              <p>点击上方「🔍 极速体检」或「🤖 AI 深度校对」启动全方位扫描。</p>
            </div>
          ) : (
            <ul className="issue-list">
              {shown.map((issue) => (
                <IssueCard key={issue.id} issue={issue} onStatus={props.onStatus} onOpenChapter={props.onOpenChapter} />
              ))}
            </ul>
          )}
        </>
      )}
    </section>
  );
}

function IssueCard(props: {
  issue: ConsistencyIssue;
  onStatus: (issueId: string, status: IssueStatus) => void;
  onOpenChapter: (title: string) => void;
}) {
  const { issue } = props;
  const severity = issue.severity === "error" || issue.severity === "warning" ? issue.severity : "info";
  const dimmed = issue.status === "ignored" || issue.status === "resolved";
  const chapterTitle = linkedChapterTitle(issue.message);
  return (
    <li className={"issue-card severity-" + severity + (dimmed ? " is-dimmed" : "")} data-status={issue.status}>
      <div className="issue-head">
        <span className="issue-badge">{TYPE_BADGES[issue.type] ?? "🏷️ 其它"}</span>
        <span className="issue-severity">{SEVERITY_LABELS[issue.severity] ?? "🔵 提示"}</span>
      </div>
      <p className="issue-message">{issue.message}</p>
      {issue.quote && <p className="issue-quote">{"“ " + issue.quote + " ”"}</p>}
      <div className="issue-actions">
        {TRIAGE[issue.status].map(([label, status, title]) => (
          <button key={label} type="button" title={title} onClick={() => props.onStatus(issue.id, status)}>
            {label}
          </button>
        ))}
        {chapterTitle !== null && (
          <button type="button" className="issue-link" title="点击定位到该关联章节" onClick={() => props.onOpenChapter(chapterTitle)}>
            {" 前往该章 "}
          </button>
        )}
      </div>
    </li>
  );
}
