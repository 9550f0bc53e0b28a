// A chapter's list of consistency issues: carrying the writer's triage over
// to a new fast check, turning an AI reply into issues, the counters and
// the filtered view.
import { newId, nowIso } from "../../model/records";
import type { ConsistencyIssue, IssueStatus } from "./consistencyRules";

export const AI_ID_PREFIX = "ai-issue-";

const matchKey = (issue: ConsistencyIssue) =>
  issue.type + "-" + issue.severity + "-" + (issue.quote ?? "") + "-" + issue.message.slice(0, 10);

/**
 * The new fast-check list: each new issue that matches an issue of the
 * current list takes over its id and status (the last unclaimed one of that
 * key), so what the writer ignored stays ignored. Each current issue is
 * claimed at most once, so two issues never share an id.
 */
export function carryOver(current: readonly ConsistencyIssue[], found: readonly ConsistencyIssue[]): ConsistencyIssue[] {
  const byKey = new Map<string, ConsistencyIssue[]>();
  for (const issue of current) {
    const key = matchKey(issue);
    const list = byKey.get(key);
    if (list) list.push(issue);
    else byKey.set(key, [issue]);
  }
  return found.map((issue) => {
    const earlier = byKey.get(matchKey(issue))?.pop();
    return earlier ? { ...issue, id: earlier.id, status: earlier.status } : issue;
  });
}

const asText = (value: unknown): string =>
  typeof value === "string" ? value : value === undefined || value === null ? "" : typeof value === "object" ? JSON.stringify(value) : String(value);

const isRecord = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === "object" && !Array.isArray(value);

/**
 * Issues from the elements of an AI reply. Elements that are not objects are
 * dropped and every field is made text, so a malformed reply cannot break
 * the panel each time the chapter opens.
 */
export function aiIssues(elements: readonly unknown[], binderItemId: string, now = Date.now()): ConsistencyIssue[] {
  const createdAt = nowIso();
  const issues: ConsistencyIssue[] = [];
  elements.forEach((element, index) => {
    if (!isRecord(element)) return;
    const quote = asText(element.quote);
    issues.push({
      id: AI_ID_PREFIX + index + "-" + now + "-" + newId(),
      type: asText(element.type),
      severity: asText(element.severity),
      message: "🤖 [AI 深度校对] " + asText(element.message),
      ...(quote ? { quote } : {}),
      binderItemId,
      status: "active",
      createdAt,
    });
  });
  return issues;
}

/** The local issues of the current list, then the new AI issues. */
export function withAiIssues(current: readonly ConsistencyIssue[], added: readonly ConsistencyIssue[]): ConsistencyIssue[] {
  return [...current.filter((issue) => !issue.id.startsWith(AI_ID_PREFIX)), ...added];
}

const STATUSES: readonly IssueStatus[] = ["active", "resolved", "ignored", "snoozed"];

/** A stored list as the panel can show it: non-objects dropped, fields made text. */
export function readStoredIssues(raw: string | null, binderItemId: string): ConsistencyIssue[] {
  if (!raw) return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  return parsed.filter(isRecord).map((entry) => {
    const quote = entry.quote === undefined ? undefined : asText(entry.quote);
    const status = STATUSES.find((s) => s === entry.status) ?? "active";
    return {
      id: asText(entry.id) || newId(),
      type: asText(entry.type),
      severity: asText(entry.severity),
      message: asText(entry.message),
      ...(quote !== undefined ? { quote } : {}),
      binderItemId: asText(entry.binderItemId) || binderItemId,
      status,
      createdAt: asText(entry.createdAt),
    };
  });
}

const open = (issue: ConsistencyIssue) => issue.status !== "ignored" && issue.status !== "resolved";

/** Open issues (snoozed ones count) by severity. */
export function countBySeverity(issues: readonly ConsistencyIssue[]): { error: number; warning: number; info: number } {
  const counts = { error: 0, warning: 0, info: 0 };
  for (const issue of issues) {
    if (open(issue) && (issue.severity === "error" || issue.severity === "warning" || issue.severity === "info")) {
      counts[issue.severity]++;
    }
  }
  return counts;
}

export function visibleIssues(
  issues: readonly ConsistencyIssue[],
  showIgnored: boolean,
  showResolved: boolean,
): ConsistencyIssue[] {
  return issues.filter(
    (issue) => (issue.status !== "ignored" || showIgnored) && (issue.status !== "resolved" || showResolved),
  );
}

/** The chapter title between the first 《 and the next 》, when the message names one. */
export function linkedChapterTitle(message: string): string | null {
  const open = message.indexOf("《");
  if (open < 0) return null;
  const close = message.indexOf("》", open + 1);
  return close < 0 ? message.slice(open + 1) : message.slice(open + 1, close);
}
