// The feedback form's wire format, its submission to the update service, and
// the local plain-text copy the writer can save instead.
import { formatLocalDateTime } from "../../model/localTime";
import { networkFailureText } from "../../model/networkFailure";
import { replyMessage } from "../../model/replyMessage";
import { UPDATE_ORIGIN } from "../updates/version";

export const FEEDBACK_CATEGORIES = [
  { value: "BUG反馈", label: "BUG 反馈" },
  { value: "功能建议", label: "功能优化建议" },
  { value: "排版与UI", label: "排版与美学建议" },
  { value: "其他", label: "其他" },
] as const;

export type FeedbackCategory = (typeof FEEDBACK_CATEGORIES)[number]["value"];

export const FEEDBACK_LIMITS = { name: 80, contact: 160, content: 10000 } as const;
export const FEEDBACK_FAILED = "反馈提交失败，请稍后重试。";

/** The form as the writer typed it. */
export interface FeedbackForm {
  name: string;
  contact: string;
  category: FeedbackCategory;
  content: string;
}

export interface FeedbackEnvironment {
  userAgent: string;
  platform: string;
  language: string;
  screen: string;
  appHost: string;
  submittedAt: string;
}

export interface FeedbackSubmission {
  name: string;
  contact: string;
  category: FeedbackCategory;
  content: string;
  projectTitle: string;
  environment: FeedbackEnvironment;
}

/** The word sent as `appHost` when the page runs inside the desktop shell. */
export const DESKTOP_HOST_NAME = "quillora-desktop";

export interface EnvironmentSource {
  userAgent: string;
  platform: string;
  language: string;
  screenWidth: number;
  screenHeight: number;
  desktopHost: boolean;
  now: Date;
}

export function currentEnvironmentSource(desktopHost: boolean): EnvironmentSource {
  return {
    userAgent: navigator.userAgent,
    platform: navigator.platform,
    language: navigator.language,
    screenWidth: window.screen.width,
    screenHeight: window.screen.height,
    desktopHost,
    now: new Date(),
  };
}

/** The request body, keys in their wire order; texts trimmed. */
export function buildFeedbackSubmission(form: FeedbackForm, projectTitle: string, env: EnvironmentSource): FeedbackSubmission {
  return {
    name: form.name.trim(),
    contact: form.contact.trim(),
    category: form.category,
    content: form.content.trim(),
    projectTitle,
    environment: {
      userAgent: env.userAgent,
      platform: env.platform,
      language: env.language,
      screen: `${env.screenWidth}x${env.screenHeight}`,
      appHost: env.desktopHost ? DESKTOP_HOST_NAME : "browser",
      submittedAt: env.now.toISOString(),
    },
  };
}

export const feedbackAddress = () => `${UPDATE_ORIGIN}/api/submit_feedback.php`;

/** Posts the submission; resolves with nothing on success, else with the text to show. */
export async function sendFeedback(submission: FeedbackSubmission, fetchFn: typeof fetch = fetch): Promise<{ error: string } | null> {
  try {
    let response: Response;
    try {
      response = await fetchFn(feedbackAddress(), {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(submission),
      });
    } catch {
      // The web view's own text ("Failed to fetch", "Load failed") is English and names nothing.
      return { error: networkFailureText(feedbackAddress()) };
    }
    let reply: unknown = null;
    try {
      reply = await response.json();
    } catch {
      reply = null;
    }
    const fields = reply !== null && typeof reply === "object" ? (reply as Record<string, unknown>) : {};
    if (!response.ok || fields.success !== true) return { error: replyMessage(fields.message) || FEEDBACK_FAILED };
    return null;
  } catch (err) {
    const text = err instanceof Error ? err.message : replyMessage(err);
    return { error: text || FEEDBACK_FAILED };
  }
}

const utcDate = (now: Date) => now.toISOString().slice(0, 10);

export const feedbackTicketName = (now: Date) => `Quillora_内测反馈工单_${utcDate(now)}.txt`;
export const diagnosticsReportName = (now: Date) => `Quillora_诊断遥测报告_${utcDate(now)}.txt`;

/** The local copy: the form as typed, not trimmed. */
export function buildFeedbackTicket(form: FeedbackForm, projectTitle: string, now: Date, userAgent: string): string {
  const rule = "=".repeat(50);
  return [
    rule,
    " ".repeat(11) + "Quillora • 内测反馈与建议单" + " ".repeat(9),
    rule,
    "",
    "反馈人姓名/昵称: " + (form.name || "未提供"),
    "联系方式: " + (form.contact || "未提供"),
    "反馈类型: " + form.category,
    "报告日期: " + formatLocalDateTime(now),
    "当前活动项目: " + projectTitle,
    "",
    "----------------- 反馈详细描述 -----------------",
    form.content,
    "",
    "----------------- 系统运行环境 -----------------",
    "userAgent: " + userAgent,
    "",
    "感谢您的宝贵建议！请将此工单发送至开发团队。",
    "",
  ].join("\n");
}
