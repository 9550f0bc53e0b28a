// The first-run guide, the settings dialog and the diagnostics report in the
// real window. Feedback goes to a loopback fake service: the test points the
// page's requests for the update service at it, so the real window's request
// (with its CORS preflight from app://main) is answered on this machine and
// nothing reaches the network. Screenshots go to test-output/desktop/.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { waitFor } from "./webdriver.mjs";
import { bodyText, clickButton, confirmDataRoot, dataRootDialog, endProgramsOf, freshHome, startProgram } from "./workspace.mjs";

const OUTPUT = join(dirname(fileURLToPath(import.meta.url)), "../../test-output/desktop");
const SERVICE = "https://updates.quillora.app";

async function screenshot(driver, name) {
  mkdirSync(OUTPUT, { recursive: true });
  // the window paints a moment after the page changed
  await new Promise((r) => setTimeout(r, 400));
  const png = await driver.cmd("GET", "/screenshot");
  writeFileSync(join(OUTPUT, `${name}.png`), Buffer.from(png, "base64"));
}

const waitForText = (driver, text, timeout = 20000) =>
  waitFor(async () => (await bodyText(driver)).includes(text), { what: `"${text}"`, timeout });

/** A loopback feedback service: answers preflights, records posted bodies with their origin. */
async function startFeedbackService() {
  const state = { posts: [], preflights: [] };
  const cors = (origin) => ({
    "access-control-allow-origin": origin ?? "*",
    "access-control-allow-methods": "POST, GET, OPTIONS",
    "access-control-allow-headers": "content-type",
  });
  const server = createServer((req, res) => {
    if (req.method === "OPTIONS") {
      state.preflights.push(req.headers.origin);
      res.writeHead(204, cors(req.headers.origin));
      return void res.end();
    }
    const chunks = [];
    req.on("data", (c) => chunks.push(c));
    req.on("end", () => {
      const url = new URL(req.url, "http://x");
      if (url.pathname === "/api/submit_feedback.php") {
        state.posts.push({ origin: req.headers.origin, type: req.headers["content-type"], body: Buffer.concat(chunks).toString("utf8") });
        res.writeHead(200, { ...cors(req.headers.origin), "content-type": "application/json" });
        return void res.end(JSON.stringify({ success: true, message: "收到" }));
      }
      res.writeHead(200, { ...cors(req.headers.origin), "content-type": "application/json" });
      res.end(JSON.stringify({ success: true, enabled: false, updateAvailable: false, latestVersion: "0.0.1" }));
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  state.url = `http://127.0.0.1:${server.address().port}`;
  state.close = () => new Promise((resolve) => server.close(resolve));
  return state;
}

const openTab = async (driver, label) => {
  const dialogShown = await driver.run(() => {
    const d = document.querySelector('[role="dialog"][aria-label="系统设置"]');
    return Boolean(d && d.offsetParent !== null);
  });
  if (!dialogShown) await driver.run(() => document.querySelector('button[title="全局系统设置 (关于)"]').click());
  await driver.run((name) => [...document.querySelectorAll('[role="tab"]')].find((t) => t.textContent === name).click(), label);
};

test("first-run guide, every settings tab, feedback to a loopback service, the diagnostics report", { timeout: 240000 }, async () => {
  const { home, env } = freshHome();
  const service = await startFeedbackService();
  const driver = await startProgram(env, { keepGuide: true });
  try {
    // A fresh home asks for the data root first; the guide waits beneath it.
    await dataRootDialog(driver);
    await confirmDataRoot(driver);
    await waitForText(driver, "📖 新手写作者向导 • STEP 1 OF 6");
    await screenshot(driver, "guide-first-start");
    assert.ok(await clickButton(driver, "下一步"));
    await waitForText(driver, "📖 新手写作者向导 • STEP 2 OF 6");
    assert.ok(
      await driver.run(() => {
        const b = document.querySelector('button[aria-label="关闭新手向导"]');
        b?.click();
        return Boolean(b);
      }),
    );
    await waitFor(async () => !(await bodyText(driver)).includes("新手写作者向导"), { what: "the guide to close" });
    assert.equal(await driver.run(() => localStorage.getItem("scrivetaidwel.onboarding.completed")), "true");

    // The page's requests to the update service go to the loopback fake.
    await driver.run(
      (from, to) => {
        const real = window.fetch.bind(window);
        window.fetch = (input, init) => real(typeof input === "string" ? input.replace(from, to) : input, init);
      },
      SERVICE,
      service.url,
    );

    for (const [tab, text, shot] of [
      ["写作者配置", "写作者基本配置", "settings-profile"],
      ["数据目录", "数据目录管理", "settings-storage"],
      ["软件更新", "当前已是最新版本", "settings-updates"],
    ]) {
      await openTab(driver, tab);
      await waitForText(driver, text);
      await screenshot(driver, shot);
    }

    await openTab(driver, "建议与反馈");
    await driver.run(() => {
      const area = document.querySelector('textarea[placeholder^="请详细描述"]');
      const set = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set;
      set.call(area, "  窗口里的反馈  ");
      area.dispatchEvent(new Event("input", { bubbles: true }));
    });
    assert.ok(await clickButton(driver, "提交到反馈后台"));
    await waitForText(driver, "反馈已提交到服务器");
    await screenshot(driver, "settings-feedback");
    assert.equal(service.posts.length, 1);
    const post = service.posts[0];
    assert.equal(post.origin, "app://main");
    assert.ok(service.preflights.includes("app://main"), "the preflight came from the app's origin");
    const body = JSON.parse(post.body);
    assert.deepEqual(Object.keys(body), ["name", "contact", "category", "content", "projectTitle", "environment"]);
    assert.equal(body.content, "窗口里的反馈");
    assert.notEqual(body.environment.appHost, "browser");

    await driver.run(() => console.error("窗口诊断测试：", new Error("故意的错误")));
    await openTab(driver, "异常诊断日志");
    await waitForText(driver, "窗口诊断测试： 故意的错误");
    await screenshot(driver, "settings-telemetry");
    assert.ok(await clickButton(driver, "📥 导出并下载系统诊断报告 (Txt)"));
    const downloads = join(home, "Downloads");
    const report = await waitFor(
      () => {
        const name = existsSync(downloads) && readdirSync(downloads).find((n) => n.startsWith("Quillora_诊断遥测报告_"));
        const text = name ? readFileSync(join(downloads, name), "utf8") : "";
        return text.includes("报告结束。") ? text : null;
      },
      { what: "the downloaded report" },
    );
    assert.match(report, /\[ERROR\] 窗口诊断测试： 故意的错误\n调用栈追踪:\n/);
    assert.match(report, /^={50}\n {11}Quillora \(v[^)]+\) 诊断遥测报告 {7}\n/);
  } finally {
    await driver.stop();
    endProgramsOf(home);
    await service.close();
  }
});
