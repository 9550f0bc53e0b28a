// The writing assistant in the real window against the loopback fake
// provider: the settings saved with the key in the keyring of the private
// session, a continuation shown, a polish written over the selection as
// tracked changes, and a 401 shown as its error text. Screenshots go to
// test-output/desktop/ to be looked at.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { waitFor } from "./webdriver.mjs";
import { bodyText, clickButton, confirmDataRoot, createProject, dataRootDialog, startProgram, typeIntoChapter } from "./workspace.mjs";
import { startFakeProvider } from "../fake-provider.mjs";

const OUT = join(process.cwd(), "test-output/desktop");
const SETTINGS_KEY = "scrivetaidwel.ai.settings";
let provider;
before(async () => {
  provider = await startFakeProvider();
});
after(async () => {
  await provider.close();
});

async function screenshot(driver, name) {
  // Two frames, so the picture shows what the page has just drawn.
  await driver.runAsync(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const png = await driver.cmd("GET", "/screenshot");
  mkdirSync(OUT, { recursive: true });
  writeFileSync(join(OUT, `${name}.png`), Buffer.from(png, "base64"));
}

/** Sets a form control the way typing or choosing would, so React sees it. */
const setControl = (driver, selector, value) =>
  driver.run(
    (sel, v) => {
      const el = document.querySelector(sel);
      if (!el) return false;
      const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
      Object.getOwnPropertyDescriptor(proto, "value").set.call(el, v);
      el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
      return true;
    },
    selector,
    value,
  );

const panelText = (driver) => driver.run(() => document.querySelector(".assistant-panel")?.innerText ?? "");
const idle = (driver) =>
  waitFor(() => driver.run(() => !document.querySelector('.assistant-panel [role="status"]')), { what: "the request to end" });

test("settings with the key in the keyring, a continuation, a polish over the selection, a 401", { timeout: 180000 }, async () => {
  const driver = await startProgram();
  try {
    await dataRootDialog(driver);
    await confirmDataRoot(driver);
    await createProject(driver);
    await typeIntoChapter(driver, "林昭推开了雾城的门。");
    // The assistant is the inspector's AI tab.
    assert.ok(await driver.run(() => (document.querySelector('[role="tab"][title="AI 灵感库与写作助手"]')?.click(), true)));

    // Settings: provider, key and a loopback endpoint.
    assert.ok(await driver.run(() => (document.querySelector('[title="配置 AI 服务提供商 API"]')?.click(), true)));
    const form = '[role="dialog"][aria-label="⚙️ 写作助手 AI API 配置中心"]';
    await waitFor(() => driver.run((f) => document.querySelector(f) !== null, form), { what: "the settings form" });
    assert.ok(await setControl(driver, `${form} select`, "openai"));
    assert.ok(await setControl(driver, `${form} input[type="password"]`, "sk-desktop-1"));
    const endpoint = `${provider.url}/v1/chat/completions`;
    const inputs = await driver.run((f) => [...document.querySelectorAll(`${f} input:not([type])`)].length, form);
    assert.equal(inputs, 2, "model and endpoint fields");
    assert.ok(await setControl(driver, `${form} input:not([type]):nth-of-type(1)`, "gpt-test"));
    await driver.run(
      (f, v) => {
        const field = [...document.querySelectorAll(`${f} input:not([type])`)][1];
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, v);
        field.dispatchEvent(new Event("input", { bubbles: true }));
      },
      form,
      endpoint,
    );
    await screenshot(driver, "assistant-settings");
    assert.ok(await clickButton(driver, "保存配置"));
    await waitFor(() => driver.run((f) => document.querySelector(f) === null, form), { what: "the form to close" });

    const stored = JSON.parse(await driver.run((k) => localStorage.getItem(k), SETTINGS_KEY));
    assert.equal(stored.provider, "openai");
    assert.equal(stored.apiEndpoint, endpoint);
    assert.ok(!("apiKey" in stored));
    const everything = await driver.run(() => JSON.stringify({ ...localStorage }));
    assert.ok(!everything.includes("sk-desktop-1"), "no key in local storage");
    const fromKeyring = await driver.runAsync(() => window.__QUILLORA__.invoke("read_provider_key", {}));
    assert.equal(fromKeyring, "sk-desktop-1");

    // A continuation.
    provider.script({ text: "雾中传来钟声。" });
    assert.ok(await clickButton(driver, "续写建议"));
    await waitFor(async () => (await panelText(driver)).includes("雾中传来钟声。"), { what: "the continuation" });
    assert.equal(provider.requests.at(-1).headers.authorization, "Bearer sk-desktop-1");
    assert.match(provider.requests.at(-1).body.messages[1].content, /林昭推开了雾城的门。/);
    await screenshot(driver, "assistant-continuation");

    // A polish written over the selected words as tracked changes.
    await driver.run(() => {
      const editor = document.querySelector(".editor-pane .ProseMirror");
      editor.focus();
      const text = editor.querySelector("p").firstChild;
      const range = document.createRange();
      range.setStart(text, 0);
      range.setEnd(text, 2);
      const selection = window.getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
    });
    await waitFor(async () => (await panelText(driver)).includes("✨ 划词选中：“林昭”"), { what: "the selection in the panel" });
    provider.script({ text: "版本一：\n```\n少年林昭\n```" });
    assert.ok(await clickButton(driver, "润色选中"));
    await idle(driver);
    // Clicked after the script returns: the notice that follows is a modal alert.
    await driver.run(() =>
      setTimeout(() => [...document.querySelectorAll("button")].find((b) => b.textContent.includes("修订差异"))?.click(), 0),
    );
    const notice = await waitFor(() => driver.cmd("GET", "/alert/text").catch(() => null), { what: "the notice" });
    assert.match(notice, /^已将 AI 润色成果作为红绿对比修订标记写入正文！/);
    await driver.cmd("POST", "/alert/accept", {});
    await waitFor(
      () => driver.run(() => document.querySelector(".editor-pane .ProseMirror")?.textContent.includes("少年林昭")),
      { what: "the new text in the editor" },
    );
    await screenshot(driver, "assistant-applied");

    // A refused key.
    provider.script({ status: 401, json: { error: { message: "Incorrect API key provided" } } });
    assert.ok(await clickButton(driver, "🔬 章节体检"));
    await waitFor(async () => (await panelText(driver)).includes("AI 请求失败: Incorrect API key provided"), { what: "the 401 text" });
    await screenshot(driver, "assistant-error-401");
    assert.ok((await bodyText(driver)).includes("AI 请求失败: Incorrect API key provided"));
  } finally {
    await driver.stop();
  }
});
