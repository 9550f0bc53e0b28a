// The feedback form: sent to the update service on the writer's press, or
// saved as a local ticket.
import { useEffect, useRef, useState } from "react";
import { downloadBlob } from "../../host/download";
import {
  buildFeedbackSubmission,
  buildFeedbackTicket,
  currentEnvironmentSource,
  FEEDBACK_CATEGORIES,
  FEEDBACK_FAILED,
  FEEDBACK_LIMITS,
  feedbackTicketName,
  sendFeedback,
  type FeedbackCategory,
  type FeedbackForm,
} from "./feedback";

export interface FeedbackTabProps {
  projectTitle: string;
  desktopHost: boolean;
}

export function FeedbackTab(props: FeedbackTabProps) {
  const [form, setForm] = useState<FeedbackForm>({ name: "", contact: "", category: "BUG反馈", content: "" });
  const [sending, setSending] = useState(false);
  const [sent, setSent] = useState(false);
  const [error, setError] = useState("");
  const sendingRef = useRef(false);
  const sentTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(sentTimer.current), []);

  const blank = form.content.trim() === "";
  const change = (patch: Partial<FeedbackForm>) => setForm((f) => ({ ...f, ...patch }));

  const submit = async () => {
    if (blank || sendingRef.current) return;
    sendingRef.current = true;
    setSent(false);
    setError("");
    setSending(true);
    try {
      const submission = buildFeedbackSubmission(form, props.projectTitle, currentEnvironmentSource(props.desktopHost));
      const failure = await sendFeedback(submission);
      if (failure) {
        setError(failure.error || FEEDBACK_FAILED);
      } else {
        setForm((f) => ({ ...f, content: "" }));
        setSent(true);
        clearTimeout(sentTimer.current);
        sentTimer.current = setTimeout(() => setSent(false), 3000);
      }
    } finally {
      sendingRef.current = false;
      setSending(false);
    }
  };

  const saveTicket = () => {
    if (blank) return;
    const now = new Date();
    const text = buildFeedbackTicket(form, props.projectTitle, now, navigator.userAgent);
    downloadBlob(new Blob([text], { type: "text/plain;charset=utf-8" }), feedbackTicketName(now));
  };

  return (
    <section className="settings-section">
      <h3>
        内测意见与反馈
        {sent && <span className="settings-ok"> 反馈已提交到服务器</span>}
      </h3>
      <label className="settings-field">
        <span>您的昵称</span>
        <input type="text" placeholder="如：白茶" maxLength={FEEDBACK_LIMITS.name} value={form.name} onChange={(e) => change({ name: e.target.value })} />
      </label>
      <label className="settings-field">
        <span>反馈类型</span>
        <select value={form.category} onChange={(e) => change({ category: e.target.value as FeedbackCategory })}>
          {FEEDBACK_CATEGORIES.map((c) => (
            <option key={c.value} value={c.value}>
              {c.label}
            </option>
          ))}
        </select>
      </label>
      <label className="settings-field">
        <span>您的联系方式 (QQ / 微信 / 邮箱)</span>
        <input
          type="text"
          placeholder="writer@example.com"
          maxLength={FEEDBACK_LIMITS.contact}
          value={form.contact}
          onChange={(e) => change({ contact: e.target.value })}
        />
      </label>
      <label className="settings-field">
        <span>问题或建议的详细描述</span>
        <textarea
          required
          rows={6}
          maxLength={FEEDBACK_LIMITS.content}
          placeholder="请详细描述您遇到的问题或您的宝贵建议。如果是 BUG，包含具体的操作步骤会更方便我们定位修改。"
          value={form.content}
          onChange={(e) => change({ content: e.target.value })}
        />
      </label>
      {error && (
        <div className="settings-error" role="alert">
          {error}
        </div>
      )}
      <div className="settings-actions">
        <button type="button" className="settings-primary" disabled={sending || blank} onClick={() => void submit()}>
          {sending ? "正在提交..." : "提交到反馈后台"}
        </button>
        <button type="button" className="settings-secondary" disabled={blank} onClick={saveTicket}>
          导出本地备份
        </button>
      </div>
      <p className="settings-note">仅提交当前表单与运行环境，不上传正文内容。</p>
    </section>
  );
}
