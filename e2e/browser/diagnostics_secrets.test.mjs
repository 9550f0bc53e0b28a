// The diagnostics report after failing AI requests, reviewed for secrets:
// the provider key, its request headers and tokens never reach the log.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, test } from "node:test";
import { openApp } from "./harness.mjs";
import { fakeBackEnd, folderProject, seededStorage } from "./workspace_fixture.mjs";
import { startFakeProvider } from "../fake-provider.mjs";

let provider;
before(async () => {
  provider = await startFakeProvider();
});
after(async () => {
  await provider.close();
});

const LONG_KEY = "sk-live-7f3a9c1e55d04b2e";
// A key of any length is the writer's secret, a short one too.
const SHORT_KEY = "q7Zk9";

test("a provider that echoes the key back leaves no key, header or token in the report", () =>
  echoedKeyStaysOut(LONG_KEY, [LONG_KEY, LONG_KEY.slice(3), "Bearer sk-", "x-api-key", "Authorization: Bearer " + LONG_KEY.slice(0, 6)]));

test("a 5-character key echoed back is masked in the panel, the diagnostics list and the report", () =>
  echoedKeyStaysOut(SHORT_KEY, [SHORT_KEY, "Bearer " + SHORT_KEY.slice(0, 3)]));

async function echoedKeyStaysOut(KEY, secrets) {
  provider.reset();
  const project = folderProject("d", "雾城纪事", "<p>林昭推开了门。</p>");
  const { bridge } = fakeBackEnd([project], { read_provider_key: () => KEY, store_provider_key: () => null });
  const storage = seededStorage([project]);
  storage["scrivetaidwel.ai.settings"] = JSON.stringify({
    provider: "openai",
    model: "gpt-test",
    apiEndpoint: `${provider.url}/v1/chat/completions`,
    allowSendBody: true,
  });
  // The assistant is the inspector's AI tab.
  storage["scrivetaidwel.inspector.activeTab"] = "ai";
  const app = await openApp({ bridge, storage });
  const { page } = app;
  try {
    await page.locator(".assistant-panel").waitFor();
    provider.script(
      { status: 401, json: { error: { message: `Incorrect API key provided: ${KEY}. Authorization: Bearer ${KEY}` } } },
      { status: 500, raw: `<h1>token=${KEY}</h1>` },
    );
    const shown = [];
    for (const task of ["续写建议", "🔬 章节体检"]) {
      await page.getByRole("button", { name: task }).click();
      await page.locator('.assistant-panel [role="status"]').waitFor({ state: "detached" });
      shown.push(await page.locator('.assistant-panel [role="alert"]').innerText());
    }
    assert.equal(provider.requests.length, 2);
    assert.equal(shown[0], "AI 请求失败: Incorrect API key provided: ***. Authorization: Bearer ***");
    for (const text of shown) assert.ok(!text.includes(KEY), text);

    await page.getByTitle("全局系统设置 (关于)").click();
    const dialog = page.getByRole("dialog", { name: "系统设置" });
    await dialog.getByRole("tab", { name: "异常诊断日志" }).click();
    await dialog.getByText("AI Service Error:", { exact: false }).first().waitFor();
    const listed = await dialog.innerText();
    assert.ok(!listed.includes(KEY), `the diagnostics list holds the key:\n${listed}`);
    const download = page.waitForEvent("download");
    await dialog.getByRole("button", { name: "📥 导出并下载系统诊断报告 (Txt)" }).click();
    const report = readFileSync(await (await download).path(), "utf8");
    assert.ok(report.includes("AI Service Error:"), report);
    for (const secret of secrets) {
      assert.ok(!report.includes(secret), `report holds ${secret}:\n${report}`);
    }
  } finally {
    await app.close();
  }
}
