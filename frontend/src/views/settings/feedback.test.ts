import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {

  buildFeedbackSubmission,
  buildFeedbackTicket,
  diagnosticsReportName,
  feedbackAddress,
  feedbackTicketName,
  sendFeedback,
  type EnvironmentSource,
  type FeedbackForm,
} from "./feedback";

// Local times below are Shanghai times (UTC+8), whatever the machine's zone.
let zone: string | undefined;
beforeAll(() => {
  zone = process.env.TZ;
  process.env.TZ = "Asia/Shanghai";
});
afterAll(() => {
  if (zone === undefined) delete process.env.TZ;
  else process.env.TZ = zone;
});

const form: FeedbackForm = { name: "  白茶 ", contact: " a@b.c ", category: "功能建议", content: "\n  保存按钮太小  \n" };
const env = (desktopHost: boolean): EnvironmentSource => ({
  userAgent: "UA/1",
  platform: "Linux x86_64",
  language: "zh-CN",
  screenWidth: 1280,
  screenHeight: 800,
  desktopHost,
  now: new Date(Date.UTC(2026, 11, 17, 6, 5, 4, 7)),
});

describe("submission", () => {
  it("trims the texts and keeps the wire order of keys", () => {
    const body = buildFeedbackSubmission(form, "雾港", env(false));
    expect(JSON.stringify(body)).toBe(
      JSON.stringify({
        name: "白茶",
        contact: "a@b.c",
        category: "功能建议",
        content: "保存按钮太小",
        projectTitle: "雾港",
        environment: {
          userAgent: "UA/1",
          platform: "Linux x86_64",
          language: "zh-CN",
          screen: "1280x800",
          appHost: "browser",
          submittedAt: "2026-12-17T06:05:04.007Z",
        },
      }),
    );
  });

  it("names the desktop host inside the shell", () => {
    expect(buildFeedbackSubmission(form, "", env(true)).environment.appHost).not.toBe("browser");
  });
});

describe("sending", () => {
  const reply = (status: number, body: string) => async () => new Response(body, { status, headers: { "Content-Type": "application/json" } });

  it.each([
    { name: "success", fetch: reply(200, '{"success":true,"message":"ok"}'), result: null },
    { name: "success false with its message", fetch: reply(200, '{"success":false,"message":"内容过长"}'), result: { error: "内容过长" } },
    { name: "success false without a message", fetch: reply(200, '{"success":false}'), result: { error: "反馈提交失败，请稍后重试。" } },
    { name: "a non-text message shown as text", fetch: reply(200, '{"success":false,"message":{"code":7}}'), result: { error: '{"code":7}' } },
    { name: "an HTML error page", fetch: reply(502, "<html>Bad gateway</html>"), result: { error: "反馈提交失败，请稍后重试。" } },
    { name: "an error status despite success true", fetch: reply(500, '{"success":true}'), result: { error: "反馈提交失败，请稍后重试。" } },
    ...["Failed to fetch", "Load failed"].map((own) => ({
      name: `a network error (${own}) told in Chinese with the address`,
      fetch: async () => {
        throw new TypeError(own);
      },
      result: { error: "网络连接失败，无法访问 https://updates.quillora.app/api/submit_feedback.php，请检查网络连接后重试。" },
    })),
  ])("$name", async ({ fetch, result }) => {
    expect(await sendFeedback(buildFeedbackSubmission(form, "t", env(false)), fetch as typeof globalThis.fetch)).toEqual(result);
  });

  it("posts JSON to the service's feedback path", async () => {
    const seen: [string, RequestInit][] = [];
    await sendFeedback(buildFeedbackSubmission(form, "t", env(false)), (async (url: string, init: RequestInit) => {
      seen.push([url, init]);
      return new Response('{"success":true}');
    }) as unknown as typeof fetch);
    expect(seen[0][0]).toBe(feedbackAddress());
    expect(seen[0][0].endsWith("/api/submit_feedback.php")).toBe(true);
    expect(seen[0][1].method).toBe("POST");
    expect(seen[0][1].headers).toEqual({ "Content-Type": "application/json" });
  });
});

describe("local copy", () => {
  const now = new Date(Date.UTC(2026, 0, 2, 23, 59, 0));

  it("keeps the description as typed and names what is missing", () => {
    const lines = buildFeedbackTicket({ ...form, name: "", contact: "" }, "雾港", now, "UA/1").split("\n");
    expect(lines.slice(0, 7)).toEqual([
      "=".repeat(50),
      " ".repeat(11) + "Quillora • 内测反馈与建议单" + " ".repeat(9),
      "=".repeat(50),
      "",
      "反馈人姓名/昵称: 未提供",
      "联系方式: 未提供",
      "反馈类型: 功能建议",
    ]);
    // The writer's clock (the tests run in Shanghai), 24-hour, whatever the locale.
    expect(lines[7]).toBe("报告日期: 2026-01-03 07:59:00");
    expect(lines.slice(8)).toEqual([
      "当前活动项目: 雾港",
      "",
      "-".repeat(17) + " 反馈详细描述 " + "-".repeat(17),
      "",
      "  保存按钮太小  ",
      "",
      "",
      "-".repeat(17) + " 系统运行环境 " + "-".repeat(17),
      "userAgent: UA/1",
      "",
      "感谢您的宝贵建议！请将此工单发送至开发团队。",
      "",
    ]);
  });

  it("names its files by the UTC date", () => {
    expect([feedbackTicketName(now), diagnosticsReportName(now)]).toEqual([
      "Quillora_内测反馈工单_2026-01-02.txt",
      "Quillora_诊断遥测报告_2026-01-02.txt",
    ]);
  });
});
