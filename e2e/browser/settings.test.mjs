// The settings dialog in headless Chromium with a fake desktop shell; the
// update service (feedback and update check) is answered by the test, so
// nothing reaches the network.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import { openApp } from "./harness.mjs";
import { fakeBackEnd, folderProject, ROOT, seededStorage } from "./workspace_fixture.mjs";

const FEEDBACK = "https://updates.quillora.app/api/submit_feedback.php";
const CHECK = "https://updates.quillora.app/api/check_update.php**";
const CORS = {
  "Access-Control-Allow-Origin": "*",
  "Access-Control-Allow-Methods": "POST, GET, OPTIONS",
  "Access-Control-Allow-Headers": "Content-Type",
};

/** Opens the workspace with the feedback service answering `replies` in turn; records the bodies it got. */
async function openSettings({ project = folderProject("s", "雾港"), replies = [], checkReply, firstRun = false } = {}) {
  const service = { bodies: [], checks: 0 };
  const { bridge } = fakeBackEnd([project]);
  const app = await openApp({
    bridge,
    firstRun,
    storage: seededStorage([project]),
    beforeLoad: async (page) => {
      await page.route(FEEDBACK, (route) => {
        if (route.request().method() === "OPTIONS") return route.fulfill({ status: 204, headers: CORS });
        service.bodies.push(route.request().postData());
        const [status, body] = replies.shift() ?? [200, '{"success":true}'];
        return route.fulfill({ status, headers: { ...CORS, "Content-Type": "application/json" }, body });
      });
      if (checkReply) {
        await page.route(CHECK, (route) => {
          service.checks += 1;
          return checkReply(route);
        });
      }
    },
  });
  await app.page.locator(".app-shell").waitFor();
  return { app, service };
}

const dialog = (page) => page.getByRole("dialog", { name: "系统设置" });
async function showTab(page, name) {
  if (!(await dialog(page).isVisible())) await page.getByTitle("全局系统设置 (关于)").click();
  await dialog(page).getByRole("tab", { name }).click();
}

test("feedback goes out trimmed in its key order, a refusal shows its message, and the ticket keeps the text as typed", async () => {
  const { app, service } = await openSettings({
    replies: [
      [200, '{"success":false,"message":"今日提交次数已满"}'],
      [502, "<html>Bad gateway</html>"],
      [200, '{"success":true,"message":"ok"}'],
    ],
  });
  const { page } = app;
  try {
    await showTab(page, "建议与反馈");
    const submit = dialog(page).getByRole("button", { name: "提交到反馈后台" });
    const description = dialog(page).getByLabel("问题或建议的详细描述");
    await description.fill("   ");
    assert.ok(await submit.isDisabled(), "a blank description cannot be sent");
    await dialog(page).getByLabel("您的昵称").fill("  白茶 ");
    await dialog(page).getByLabel("反馈类型").selectOption("排版与UI");
    await description.fill("  标题栏太挤  ");

    await submit.click();
    await dialog(page).getByRole("alert").filter({ hasText: "今日提交次数已满" }).waitFor();
    await submit.click();
    await dialog(page).getByRole("alert").filter({ hasText: "反馈提交失败，请稍后重试。" }).waitFor();
    assert.equal(await description.inputValue(), "  标题栏太挤  ", "the form keeps its values after a failure");

    const download = page.waitForEvent("download");
    await dialog(page).getByRole("button", { name: "导出本地备份" }).click();
    const ticket = await download;
    assert.match(ticket.suggestedFilename(), /^Quillora_内测反馈工单_\d{4}-\d{2}-\d{2}\.txt$/);
    const ticketText = readFileSync(await ticket.path(), "utf8");
    assert.ok(ticketText.includes("\n  标题栏太挤  \n"), ticketText);
    assert.ok(ticketText.includes("反馈人姓名/昵称:   白茶 \n"), ticketText);

    await submit.click();
    await dialog(page).getByText("反馈已提交到服务器").waitFor();
    assert.equal(await description.inputValue(), "");
    assert.equal(await dialog(page).getByLabel("您的昵称").inputValue(), "  白茶 ");
    await app.screenshot("settings-feedback-sent");

    assert.equal(service.bodies.length, 3);
    const body = JSON.parse(service.bodies[2]);
    assert.deepEqual(Object.keys(body), ["name", "contact", "category", "content", "projectTitle", "environment"]);
    assert.deepEqual(Object.keys(body.environment), ["userAgent", "platform", "language", "screen", "appHost", "submittedAt"]);
    assert.deepEqual(
      { name: body.name, contact: body.contact, category: body.category, content: body.content, projectTitle: body.projectTitle },
      { name: "白茶", contact: "", category: "排版与UI", content: "标题栏太挤", projectTitle: "雾港" },
    );
    assert.notEqual(body.environment.appHost, "browser", "the fake shell counts as the desktop host");
    assert.match(body.environment.submittedAt, /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
  } finally {
    await app.close();
  }
});

test("a console error appears in the telemetry tab, and the report downloads with it", async () => {
  const { app } = await openSettings();
  const { page } = app;
  try {
    await showTab(page, "异常诊断日志");
    const log = dialog(page).getByLabel("诊断日志");
    await log.getByText("Quillora本地诊断引擎初始化成功").waitFor();
    await page.evaluate(() => console.error("章节保存失败：", new Error("磁盘已满")));
    await log.getByText("章节保存失败： 磁盘已满").waitFor();
    assert.equal(await log.locator(".settings-log-error").last().innerText(), "[ERROR]");
    const stack = await log.locator(".settings-log-stack").last().innerText();
    assert.ok(stack.endsWith("...") && stack.length <= 303, stack);
    await app.screenshot("settings-telemetry");

    const download = page.waitForEvent("download");
    await dialog(page).getByRole("button", { name: "📥 导出并下载系统诊断报告 (Txt)" }).click();
    const report = await download;
    assert.match(report.suggestedFilename(), /^Quillora_诊断遥测报告_\d{4}-\d{2}-\d{2}\.txt$/);
    const text = readFileSync(await report.path(), "utf8");
    assert.ok(text.includes("当前活动项目: 雾港\n"));
    assert.match(text, /\[#\d+\] \[[^\]]+\] \[ERROR\] 章节保存失败： 磁盘已满\n调用栈追踪:\n/);

    await dialog(page).getByRole("button", { name: "清空缓存" }).click();
    assert.deepEqual(await log.locator(".settings-log-message").allInnerTexts(), ["诊断日志已被作者清空。"]);
  } finally {
    await app.close();
  }
});

test("restarting the guide from settings closes the dialog and shows step 1", async () => {
  const { app } = await openSettings();
  const { page } = app;
  try {
    await showTab(page, "写作者配置");
    await dialog(page).getByRole("button", { name: "重新运行新手引导教程" }).click();
    const guide = page.getByRole("dialog", { name: "新手写作者向导" });
    await guide.waitFor();
    assert.equal(await guide.locator(".guide-step-line").innerText(), "📖 新手写作者向导 • STEP 1 OF 6");
    assert.equal(await dialog(page).isVisible(), false);
    assert.equal(await app.storageItem("scrivetaidwel.onboarding.completed"), null);
  } finally {
    await app.close();
  }
});

test("profile edits reach the project and the stored preferences; the tab and fields survive closing", async () => {
  const { app } = await openSettings();
  const { page } = app;
  try {
    await showTab(page, "写作者配置");
    await dialog(page).getByLabel("默认作者笔名").fill("青岚");
    await dialog(page).getByLabel("全书默认创作目标字数").fill("");
    await dialog(page).getByLabel("写作字号").selectOption("24px");
    assert.equal(await app.storageItem("scrivetaidwel.editor.fontSize"), "24px");
    await app.screenshot("settings-profile");
    await showTab(page, "建议与反馈");
    await dialog(page).getByLabel("问题或建议的详细描述").fill("草稿");
    await dialog(page).getByRole("button", { name: "关闭" }).click();
    await page.getByTitle("全局系统设置 (关于)").click();
    assert.equal(await dialog(page).getByLabel("问题或建议的详细描述").inputValue(), "草稿");
    await page.waitForFunction(() => {
      const lib = JSON.parse(localStorage.getItem("scrivetaidwel.mvp.library") ?? "{}");
      const p = lib.projects?.find((x) => x.id === lib.activeProjectId);
      return p?.author === "青岚" && p?.targetWordCount === 0;
    });
  } finally {
    await app.close();
  }
});

test("the storage tab enables the move only for a project outside the data root", async () => {
  for (const [dirPath, disabled] of [
    [`${ROOT}/雾港`, true],
    ["/home/writer/旧稿/雾港", false],
  ]) {
    const { app } = await openSettings({ project: folderProject("s", "雾港", "", dirPath) });
    try {
      await showTab(app.page, "数据目录");
      const move = dialog(app.page).getByRole("button", { name: "迁移当前项目到数据目录" });
      assert.equal(await move.isDisabled(), disabled, dirPath);
      assert.equal(await dialog(app.page).getByText("当前项目已位于默认数据目录中。").count(), disabled ? 1 : 0);
      if (disabled) await app.screenshot("settings-storage");
    } finally {
      await app.close();
    }
  }
});

test("with the update service unreachable the tab tries once and shows the error until asked again", async () => {
  const { app, service } = await openSettings({ checkReply: (route) => route.abort("connectionrefused") });
  const { page } = app;
  try {
    // the start-up check of the workspace is one request of its own
    await page.waitForTimeout(500);
    const before = service.checks;
    await showTab(page, "软件更新");
    await dialog(page).getByRole("alert").waitFor();
    await page.waitForTimeout(500);
    assert.equal(service.checks, before + 1);
    await dialog(page).getByRole("tab", { name: "数据目录" }).click();
    await showTab(page, "软件更新");
    await dialog(page).getByRole("alert").waitFor();
    await page.waitForTimeout(300);
    assert.equal(service.checks, before + 2, "showing the tab again tries again");
    await dialog(page).getByRole("button", { name: "重新检查" }).click();
    await page.waitForTimeout(500);
    assert.equal(service.checks, before + 3);
    await app.screenshot("settings-updates-error");
  } finally {
    await app.close();
  }
});
