import { describe, expect, it } from "vitest";
import type { ConsistencyIssue, IssueStatus } from "./consistencyRules";
import { aiIssues, carryOver, countBySeverity, linkedChapterTitle, readStoredIssues, visibleIssues, withAiIssues } from "./issueList";

const issue = (id: string, status: IssueStatus = "active", over: Partial<ConsistencyIssue> = {}): ConsistencyIssue => ({
  id, type: "general", severity: "error", message: "检测到使用了设定中禁止的称谓", quote: "林招",
  binderItemId: "c1", status, createdAt: "2026-01-01T00:00:00.000Z", ...over,
});

describe("carryOver", () => {
  it.each<[string, ConsistencyIssue[], ConsistencyIssue[], [string, IssueStatus][]]>([
    ["a found-again issue keeps its id and status", [issue("old", "ignored")], [issue("new")], [["old", "ignored"]]],
    ["a new issue keeps its own", [issue("old", "ignored")], [issue("new", "active", { quote: "林朝" })], [["new", "active"]]],
    [
      "only the first ten units of the message count",
      [issue("old", "resolved", { message: "检测到使用了设定中禁止的称谓或笔误：正文出现「林招」" })],
      [issue("new", "active", { message: "检测到使用了设定中禁止的……别的结尾" })],
      [["old", "resolved"]],
    ],
    ["severity counts", [issue("old", "ignored", { severity: "warning" })], [issue("new")], [["new", "active"]]],
    [
      "the last of several matching issues is taken first, and each only once",
      [issue("a", "ignored"), issue("b", "snoozed")],
      [issue("n1"), issue("n2"), issue("n3")],
      [["b", "snoozed"], ["a", "ignored"], ["n3", "active"]],
    ],
  ])("%s", (_name, current, found, expected) => {
    expect(carryOver(current, found).map((i) => [i.id, i.status])).toEqual(expected);
  });

  it("keeps the new creation time", () => {
    const [next] = carryOver([issue("old", "ignored")], [issue("new", "active", { createdAt: "2026-05-05T00:00:00.000Z" })]);
    expect(next.createdAt).toBe("2026-05-05T00:00:00.000Z");
  });
});

describe("AI issues", () => {
  it("drops elements that are not objects and makes every field text", () => {
    const issues = aiIssues(
      [null, "文本", 3, [1], { type: "timeline", severity: "warning", message: "时间错乱", quote: "第二天" }, { message: { a: 1 }, severity: 7 }],
      "c1",
      1700000000000,
    );
    expect(issues.map(({ id, type, severity, message, quote, status, binderItemId }) => ({ id: id.split("-").slice(0, 4).join("-"), type, severity, message, quote, status, binderItemId }))).toEqual([
      { id: "ai-issue-4-1700000000000", type: "timeline", severity: "warning", message: "🤖 [AI 深度校对] 时间错乱", quote: "第二天", status: "active", binderItemId: "c1" },
      { id: "ai-issue-5-1700000000000", type: "", severity: "7", message: '🤖 [AI 深度校对] {"a":1}', quote: undefined, status: "active", binderItemId: "c1" },
    ]);
  });

  it("replaces earlier AI issues and keeps the local ones", () => {
    const list = withAiIssues([issue("local-forbid-x"), issue("ai-issue-0-1-old")], [issue("ai-issue-0-2-new")]);
    expect(list.map((i) => i.id)).toEqual(["local-forbid-x", "ai-issue-0-2-new"]);
  });
});

describe("stored lists", () => {
  it.each<[string, string | null, number]>([
    ["missing", null, 0],
    ["not JSON", "{", 0],
    ["not a list", '{"id":"x"}', 0],
    ["elements that are not objects dropped", '[1,"x",null,{"id":"a","message":"m","status":"ignored"}]', 1],
  ])("%s", (_name, raw, count) => {
    expect(readStoredIssues(raw, "c1")).toHaveLength(count);
  });

  it("reads a stored issue back as written, and an unknown status as active", () => {
    const written = [issue("a", "snoozed"), { ...issue("b"), status: "weird" }];
    expect(readStoredIssues(JSON.stringify(written), "c1")).toEqual([issue("a", "snoozed"), issue("b", "active")]);
  });
});

describe("counters and filters", () => {
  const list = [
    issue("e1"), issue("e2", "snoozed"), issue("e3", "ignored"),
    issue("w1", "resolved", { severity: "warning" }), issue("w2", "active", { severity: "warning" }),
    issue("i1", "active", { severity: "info" }), issue("x", "active", { severity: "critical" }),
  ];

  it("counts open issues by severity, snoozed included and unknown severities nowhere", () => {
    expect(countBySeverity(list)).toEqual({ error: 2, warning: 1, info: 1 });
  });

  it.each<[boolean, boolean, string[]]>([
    [false, false, ["e1", "e2", "w2", "i1", "x"]],
    [true, false, ["e1", "e2", "e3", "w2", "i1", "x"]],
    [false, true, ["e1", "e2", "w1", "w2", "i1", "x"]],
  ])("ignored shown %s, resolved shown %s", (ignored, resolved, ids) => {
    expect(visibleIssues(list, ignored, resolved).map((i) => i.id)).toEqual(ids);
  });

  it.each<[string, string | null]>([
    ["时间线流向逆序异常：前一章节《序章》时间为", "序章"],
    ["您在第《第三章》章中埋下了《伏笔》", "第三章"],
    ["没有书名号", null],
  ])("the chapter named in %s", (message, title) => {
    expect(linkedChapterTitle(message)).toBe(title);
  });
});
