// The writing assistant in a browser against the loopback fake provider:
// the settings form with the key kept by the (fake) credential store only,
// the two header forms, a missing key, error replies, and the chapter text
// withheld by the privacy switch. No request leaves the machine.
import { after, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { assertEventually, fail, openApp } from "./harness.mjs";
import { fakeBackEnd, folderProject, seededStorage } from "./workspace_fixture.mjs";
import { startFakeProvider } from "../fake-provider.mjs";

const SETTINGS_KEY = "scrivetaidwel.ai.settings";
let provider;
before(async () => {
  provider = await startFakeProvider();
});
after(async () => {
  await provider.close();
});
beforeEach(() => provider.reset());

/** The workspace with one chapter, a key store of the fake shell, and AI settings of the test's choosing. */
async function openAssistant({ settings, key = "", readKey } = {}) {
  const project = folderProject("a", "雾城纪事", "<p>林昭推开了<strong>雾城</strong>的门。</p>");
  project.storyEntities = [
    {
      id: "c1", type: "character", name: "林昭", aliases: [], description: "", fields: { age: "17" },
      projectId: project.id, createdAt: "", updatedAt: "",
    },
  ];
  const keyring = { key, stores: [] };
  const backEnd = fakeBackEnd([project], {
    read_provider_key: () => (readKey ? readKey() : keyring.key),
    store_provider_key: ({ key: next }) => {
      keyring.stores.push(next);
      keyring.key = next;
      return null;
    },
  });
  const storage = seededStorage([project]);
  if (settings) storage[SETTINGS_KEY] = JSON.stringify(settings);
  // The assistant is the inspector's AI tab.
  storage["scrivetaidwel.inspector.activeTab"] = "ai";
  const app = await openApp({ bridge: backEnd.bridge, storage });
  await app.page.locator(".assistant-panel").waitFor();
  return { app, keyring };
}

const chatSettings = () => ({ provider: "openai", model: "gpt-test", apiEndpoint: `${provider.url}/v1/chat/completions`, allowSendBody: true });

async function runTask(page, name) {
  await page.getByRole("button", { name }).click();
  await page.locator('.assistant-panel [role="status"]').waitFor({ state: "detached" });
}

test("settings are saved with the key in the credential store only, and come back after a reload", async () => {
  const { app, keyring } = await openAssistant();
  try {
    const { page } = app;
    await page.getByTitle("配置 AI 服务提供商 API").click();
    const form = page.getByRole("dialog", { name: "⚙️ 写作助手 AI API 配置中心" });
    await form.locator("select").selectOption("anthropic");
    assert.equal(await form.getByLabel("大模型名称 (LLM Model)").inputValue(), "claude-3-5-sonnet-latest");
    await form.getByLabel("API Key").fill("sk-ant-secret");
    await form.getByLabel("API 自定义请求代理端点 (API Endpoint)").fill(`  ${provider.url}/v1/messages  `);
    await app.screenshot("assistant-settings-form");
    await form.getByRole("button", { name: "保存配置" }).click();
    await form.waitFor({ state: "detached" });

    assert.deepEqual(keyring.stores, ["sk-ant-secret"]);
    const stored = await app.storageItem(SETTINGS_KEY);
    assert.deepEqual(JSON.parse(stored), {
      provider: "anthropic",
      model: "claude-3-5-sonnet-latest",
      allowSendBody: true,
      apiEndpoint: `${provider.url}/v1/messages`,
    });
    const everything = await page.evaluate(() => JSON.stringify({ ...localStorage }));
    assert.ok(!everything.includes("sk-ant-secret"), "no key anywhere in local storage");

    await page.reload();
    await page.getByTitle("配置 AI 服务提供商 API").click();
    assert.equal(await form.locator("select").inputValue(), "anthropic");
    // The key comes from the credential store a moment after the form opens.
    await assertEventually(() => form.getByLabel("API Key").inputValue(), "sk-ant-secret", "the stored key in the form");
    // Saving unchanged settings does not write the key again.
    await form.getByRole("button", { name: "保存配置" }).click();
    await form.waitFor({ state: "detached" });
    assert.deepEqual(keyring.stores, ["sk-ant-secret"]);
  } finally {
    await app.close();
  }
});

test("a continuation over the Bearer form, shown with its citations; the messages form uses its own headers", async () => {
  const { app } = await openAssistant({ settings: chatSettings(), key: "sk-chat" });
  try {
    const { page } = app;
    provider.script({ text: "林昭在雾中站定。\n远处钟声响起。" });
    await runTask(page, "续写建议");
    const output = page.getByLabel("AI 建议方案");
    assert.match(await output.innerText(), /林昭在雾中站定。\n远处钟声响起。/);
    assert.match(await output.innerText(), /🎯 检索依据：角色: 林昭/);
    await app.screenshot("assistant-continuation");

    const [sent] = provider.requests;
    assert.equal(sent.headers.authorization, "Bearer sk-chat");
    assert.equal(sent.body.model, "gpt-test");
    assert.match(sent.body.messages[1].content, /【当前手稿正文】:\n林昭推开了雾城的门。\n/);
    assert.match(sent.body.messages[1].content, /- \*\*林昭\*\* \(年龄: 17, 身份定位: 未知\):/);

    // The same chapter through the messages form.
    await page.evaluate(
      ([key, value]) => localStorage.setItem(key, value),
      [SETTINGS_KEY, JSON.stringify({ provider: "anthropic", apiEndpoint: `${provider.url}/v1/messages`, allowSendBody: true })],
    );
    await page.reload();
    await page.locator(".assistant-panel").waitFor();
    await runTask(page, "🔬 章节体检");
    const messages = provider.requests[1];
    assert.equal(messages.path, "/v1/messages");
    assert.equal(messages.headers["x-api-key"], "sk-chat");
    assert.equal(messages.headers["anthropic-version"], "2023-06-01");
    assert.equal(messages.headers["anthropic-dangerous-direct-browser-access"], "true");
    assert.equal(messages.headers.authorization, undefined);
    for (const line of app.consoleErrors) assert.ok(!line.includes("sk-chat"), `key in a console line: ${line}`);
  } finally {
    await app.close();
  }
});

test("the privacy switch keeps the chapter text out, the cards still go", async () => {
  const { app } = await openAssistant({ settings: { ...chatSettings(), allowSendBody: false }, key: "sk-chat" });
  try {
    const { page } = app;
    assert.equal(await page.locator(".assistant-badge").innerText(), "正文防泄露");
    await runTask(page, "续写建议");
    const user = provider.requests[0].body.messages[1].content;
    assert.ok(!user.includes("推开了"), "no chapter text");
    assert.match(user, /\(正文内容由于隐私设置已被作者隐藏，AI 仅知晓概要和大纲\)/);
    assert.match(user, /【提及的相关角色设定】:/);
  } finally {
    await app.close();
  }
});

test("a missing key sends nothing; 401 and 500 replies show their error texts", async () => {
  const { app, keyring } = await openAssistant({ settings: chatSettings() });
  try {
    const { page } = app;
    const error = page.locator('.assistant-panel [role="alert"]');
    await runTask(page, "续写建议");
    assert.equal(await error.innerText(), "请先点击 ⚙️ 配置 AI 服务提供商的 API Key！");
    assert.equal(provider.requests.length, 0);

    keyring.key = "sk-wrong";
    provider.script({ status: 401, json: { error: { message: "Incorrect API key provided" } } }, { status: 500, raw: "<h1>oops</h1>" });
    await runTask(page, "续写建议");
    assert.equal(await error.innerText(), "AI 请求失败: Incorrect API key provided");
    await app.screenshot("assistant-error-401");
    await runTask(page, "🔬 章节体检");
    assert.equal(await error.innerText(), "AI 请求失败: HTTP 错误: 500");
    assert.equal(provider.requests.length, 2);
  } finally {
    await app.close();
  }
});

test("a polish reply that reads as empty is never written over the selection", async () => {
  const { app } = await openAssistant({ settings: chatSettings(), key: "sk-chat" });
  try {
    const { page } = app;
    const editor = page.locator(".editor-pane .ProseMirror");
    const apply = page.getByRole("button", { name: "🔴🟢 将润色成果作为「修订差异」写入正文" });
    for (const reply of ["```", "```markdown\n\n```"]) {
      await editor.locator("p", { hasText: "林昭推开了" }).click({ clickCount: 3 });
      await page.locator(".assistant-panel", { hasText: "✨ 划词选中" }).waitFor();
      provider.script({ text: reply });
      await runTask(page, "润色选中");
      await apply.click();
      await page.locator('.assistant-panel [role="alert"]', { hasText: "AI 回复中没有可写入正文的文字，选中的文字未作改动。" }).waitFor();
      assert.equal(await editor.locator("del, ins").count(), 0, `nothing marked after ${JSON.stringify(reply)}`);
      assert.equal(await editor.locator("p", { hasText: "林昭推开了" }).innerText(), "林昭推开了雾城的门。");
    }
    assert.ok(!app.alerts.some((a) => a.startsWith("已将 AI 润色成果")), app.alerts.join("\n"));
  } finally {
    await app.close();
  }
});

test("the form leaves the stored key alone when saved before the key was read, or after a failed read", async () => {
  let answerRead;
  const slowRead = () => new Promise((resolve) => (answerRead = () => resolve("sk-kept")));
  const { app, keyring } = await openAssistant({ settings: chatSettings(), key: "sk-kept", readKey: slowRead });
  try {
    const { page } = app;
    const form = page.getByRole("dialog", { name: "⚙️ 写作助手 AI API 配置中心" });
    await page.getByTitle("配置 AI 服务提供商 API").click();
    await form.getByLabel("大模型名称 (LLM Model)").fill("gpt-later");
    await form.getByRole("button", { name: "保存配置" }).click();
    await form.waitFor({ state: "detached" });
    answerRead();
    assert.deepEqual(keyring.stores, [], "no key written before it was read");
    assert.equal(JSON.parse(await app.storageItem(SETTINGS_KEY)).model, "gpt-later");
  } finally {
    await app.close();
  }

  const locked = await openAssistant({ settings: chatSettings(), readKey: () => fail("读取 AI 密钥失败: 钥匙环已锁定") });
  try {
    const { page } = locked.app;
    const form = page.getByRole("dialog", { name: "⚙️ 写作助手 AI API 配置中心" });
    await page.getByTitle("配置 AI 服务提供商 API").click();
    await form.getByText("未能从系统凭据管理器读取已保存的 API 密钥，已保存的密钥不会被改动。原因：读取 AI 密钥失败: 钥匙环已锁定").waitFor();
    await locked.app.screenshot("assistant-settings-key-read-failed");
    await form.getByRole("button", { name: "保存配置" }).click();
    await form.waitFor({ state: "detached" });
    assert.deepEqual(locked.keyring.stores, [], "no key written after a failed read");
    await runTask(page, "续写建议");
    assert.equal(await page.locator('.assistant-panel [role="alert"]').innerText(), "读取 AI 密钥失败: 钥匙环已锁定");
    assert.equal(provider.requests.length, 0);
  } finally {
    await locked.app.close();
  }
});
