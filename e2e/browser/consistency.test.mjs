// The consistency panel in a browser: the fast check with its counters and
// triage, the AI review against the loopback fake provider (appending to
// the local issues, a malformed element, a chapter switch while it runs),
// and the per-chapter lists in local storage.
import { after, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { assertEventually, openApp } from "./harness.mjs";
import { fakeBackEnd, folderProject, seededStorage } from "./workspace_fixture.mjs";
import { startFakeProvider } from "../fake-provider.mjs";

const KEY_PREFIX = "scrivetaidwel.consistency.issues.";
let provider;
before(async () => {
  provider = await startFakeProvider();
});
after(async () => {
  await provider.close();
});
beforeEach(() => provider.reset());

const T0 = "2026-03-01T08:00:00.000Z";

/**
 * Two chapters; the first one has a forbidden spelling and three near-miss
 * names (homophone slips), beside words that only share a character with a
 * name. `others` are further projects of the library.
 */
async function openBook(others = []) {
  const project = folderProject("a", "雾城纪事", "<p>林招走进了务城。林照回头。林中的城门开着。</p>");
  project.binder.push({ ...project.binder[0], id: "a-second", title: "第二章", sortOrder: 2 });
  project.documents.push({ ...project.documents[0], id: "a-doc2", binderItemId: "a-second", content: "<p>安静。</p>" });
  project.storyEntities = [
    { id: "lin", type: "character", name: "林昭", aliases: [], description: "", fields: { forbiddenSpellings: "林招" }, projectId: project.id, createdAt: T0, updatedAt: T0 },
    { id: "fog", type: "location", name: "雾城", aliases: [], description: "", fields: {}, projectId: project.id, createdAt: T0, updatedAt: T0 },
  ];
  const backEnd = fakeBackEnd([project, ...others], { read_provider_key: () => "sk-test" });
  const storage = { ...seededStorage([project, ...others]), "scrivetaidwel.inspector.activeTab": "audit" };
  storage["scrivetaidwel.ai.settings"] = JSON.stringify({
    provider: "openai", model: "gpt-test", apiEndpoint: `${provider.url}/v1/chat/completions`, allowSendBody: true,
  });
  const app = await openApp({ bridge: backEnd.bridge, storage });
  await app.page.locator(".consistency-panel").waitFor();
  return app;
}

const panel = (page) => page.locator(".consistency-panel");
const counters = (page) =>
  Promise.all(["error", "warning", "info"].map((s) => panel(page).getByTestId(`count-${s}`).textContent()));
const storedList = async (app, itemId) => JSON.parse((await app.storageItem(KEY_PREFIX + itemId)) ?? "[]");

async function fastCheck(page) {
  await panel(page).getByRole("button", { name: "🔍 极速体检" }).click();
  await panel(page).getByRole("status").waitFor();
}

test("the fast check counts its issues, and an ignored issue stays ignored after a second check", async () => {
  const app = await openBook();
  try {
    const { page } = app;
    assert.equal(await panel(page).locator(".consistency-empty").first().textContent(), "🎉 章节设定毫无漏洞！点击上方「🔍 极速体检」或「🤖 AI 深度校对」启动全方位扫描。");
    await fastCheck(page);
    assert.equal(await panel(page).getByRole("status").textContent(), "本地一致性检测完成！发现 4 个潜在冲突。");
    assert.deepEqual(await counters(page), ["🔴 严重冲突 1", "🟡 疑似警告 3", "🔵 设定指引 0"]);
    assert.equal((await storedList(app, "a-chapter")).length, 4);

    const card = panel(page).locator(".issue-card", { hasText: "务城" });
    await card.getByRole("button", { name: "忽略" }).click();
    await assertEventually(() => counters(page), ["🔴 严重冲突 1", "🟡 疑似警告 2", "🔵 设定指引 0"], "counters after ignoring");
    assert.equal(await panel(page).locator(".issue-card").count(), 3, "an ignored card is hidden");
    const ignoredId = (await storedList(app, "a-chapter")).find((i) => i.status === "ignored").id;

    await fastCheck(page);
    assert.deepEqual(await counters(page), ["🔴 严重冲突 1", "🟡 疑似警告 2", "🔵 设定指引 0"]);
    const again = await storedList(app, "a-chapter");
    assert.deepEqual(again.filter((i) => i.status === "ignored").map((i) => i.id), [ignoredId]);
    assert.equal(new Set(again.map((i) => i.id)).size, 4, "every issue has an id of its own");

    await panel(page).getByLabel("已忽略").check();
    assert.equal(await panel(page).locator('.issue-card[data-status="ignored"]').count(), 1);
    await app.screenshot("consistency-fast-check");
  } finally {
    await app.close();
  }
});

test("the AI review appends to the local issues, a malformed element does no harm, and a fast check replaces them", async () => {
  const app = await openBook();
  try {
    const { page } = app;
    await fastCheck(page);
    provider.script({
      text: "```json\n" + JSON.stringify([
        { type: "timeline", severity: "warning", message: "时间错乱", quote: "第二天" },
        5,
        null,
        { type: "odd", severity: "fatal", message: { nested: true } },
      ]) + "\n```",
    });
    await panel(page).getByRole("button", { name: "🤖 AI 深度校对" }).click();
    await assertEventually(
      () => panel(page).getByRole("status").textContent().catch(() => ""),
      "AI 设定校对完成！已成功解析并灌入 2 条高阶一致性冲突。",
      "the AI success line",
    );
    assert.equal(provider.requests.length, 1);
    assert.deepEqual(await counters(page), ["🔴 严重冲突 1", "🟡 疑似警告 4", "🔵 设定指引 0"]);
    const odd = panel(page).locator(".issue-card", { hasText: "nested" });
    assert.equal(await odd.locator(".issue-badge").textContent(), "🏷️ 其它");
    assert.equal(await odd.locator(".issue-severity").textContent(), "🔵 提示");
    assert.equal(await odd.locator(".issue-message").textContent(), '🤖 [AI 深度校对] {"nested":true}');
    await app.screenshot("consistency-ai-check");

    await page.reload();
    await panel(page).locator(".issue-card").first().waitFor();
    assert.equal(await panel(page).locator(".issue-card").count(), 6, "the stored list opens again");

    await fastCheck(page);
    const ids = (await storedList(app, "a-chapter")).map((i) => i.id);
    assert.equal(ids.length, 4);
    assert.ok(ids.every((id) => id.startsWith("local-")), ids.join(" "));
    assert.deepEqual(app.consoleErrors, []);
  } finally {
    await app.close();
  }
});

test("a check's result line and counters stay with their project and chapter", async () => {
  const other = folderProject("b", "乙书", "<p>无事发生。</p>");
  const app = await openBook([other]);
  try {
    const { page } = app;
    await fastCheck(page);
    assert.deepEqual(await counters(page), ["🔴 严重冲突 1", "🟡 疑似警告 3", "🔵 设定指引 0"]);

    await page.locator(".binder-row, [data-item-id]", { hasText: "第二章" }).first().click();
    await assertEventually(() => counters(page), ["🔴 严重冲突 0", "🟡 疑似警告 0", "🔵 设定指引 0"], "counters of the second chapter");
    assert.equal(await panel(page).getByRole("status").count(), 0, "no result line of the first chapter");

    await page.locator(".binder-row, [data-item-id]", { hasText: "雾城纪事·第一章" }).first().click();
    await assertEventually(() => counters(page), ["🔴 严重冲突 1", "🟡 疑似警告 3", "🔵 设定指引 0"], "the stored list again");

    await page.locator("#project-chooser").selectOption("project-b");
    await page.locator(".project-title", { hasText: "乙书" }).waitFor();
    await assertEventually(() => counters(page), ["🔴 严重冲突 0", "🟡 疑似警告 0", "🔵 设定指引 0"], "counters in the other project");
    assert.equal(await panel(page).getByRole("status").count(), 0, "no result line in the other project");
  } finally {
    await app.close();
  }
});

test("an AI review that ends after a chapter switch lands in its own chapter's list", async () => {
  const app = await openBook();
  try {
    const { page } = app;
    provider.script({ text: JSON.stringify([{ type: "style", severity: "info", message: "语气漂移" }]), delayMs: 1500 });
    await panel(page).getByRole("button", { name: "🤖 AI 深度校对" }).click();
    await page.locator(".binder-row, [data-item-id]", { hasText: "第二章" }).first().click();
    await assertEventually(async () => (await storedList(app, "a-chapter")).length, 1, "the first chapter's list");
    assert.equal(await app.storageItem(KEY_PREFIX + "a-second"), null, "nothing written for the second chapter");
    assert.equal(await panel(page).locator(".issue-card").count(), 0, "the second chapter shows its own empty list");
  } finally {
    await app.close();
  }
});

test("a failing AI request leaves the list as it was, and a reset after a yes empties it", async () => {
  const app = await openBook();
  try {
    const { page } = app;
    await fastCheck(page);
    provider.script({ status: 500, raw: "<h1>oops</h1>" });
    await panel(page).getByRole("button", { name: "🤖 AI 深度校对" }).click();
    await panel(page).getByRole("alert").waitFor();
    assert.equal((await storedList(app, "a-chapter")).length, 4);
    await panel(page).getByRole("button", { name: "🗑️ 重置列表" }).click();
    assert.ok(app.alerts.includes("确定要清空本章节的一致性问题报告列表吗？已忽略和已处理的记录也将被删除。"));
    await assertEventually(async () => (await storedList(app, "a-chapter")).length, 0, "the list after a reset");
  } finally {
    await app.close();
  }
});
