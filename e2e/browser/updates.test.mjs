// The update check at start-up and the update dialog, in headless Chromium
// with the update service answered by the test and a fake desktop shell.
import assert from "node:assert/strict";
import { test } from "node:test";
import { fail, openApp } from "./harness.mjs";
import { fakeBackEnd, folderProject, seededStorage } from "./workspace_fixture.mjs";

const SERVICE = "https://updates.quillora.app/api/check_update.php**";
const project = folderProject("u", "雾港");

function offer(extra = {}) {
  return {
    success: true,
    enabled: true,
    updateAvailable: true,
    required: false,
    latestVersion: "2.2.0",
    release: { title: "Quillora 2.2.0", publishedAt: "2026-01-02", notes: "修复了保存提示。\n<b>新增</b>时间线视图。" },
    downloadUrl: "https://updates.quillora.app/files/quillora-2.2.0",
    ...extra,
  };
}

/** Opens the workspace with the service answering `reply()`; counts the checks. */
async function openWithService(reply, bridgeExtra = {}) {
  const service = { checks: 0, reply };
  const { bridge } = fakeBackEnd([project], bridgeExtra);
  const app = await openApp({
    bridge,
    storage: seededStorage([project]),
    beforeLoad: (page) =>
      page.route(SERVICE, (route) => {
        service.checks += 1;
        return route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify(service.reply()) });
      }),
  });
  await app.page.locator(".app-shell").waitFor();
  return { app, service };
}

const dialog = (page) => page.getByRole("dialog", { name: "软件更新" });
const buttonNames = (page) => dialog(page).locator("button").evaluateAll((bs) => bs.map((b) => b.title || b.textContent));

async function afterCheck(app, service, count) {
  while (service.checks < count) await new Promise((r) => setTimeout(r, 25));
  // The answer reaches the page's store just after the request.
  await app.page.waitForTimeout(300);
}

test("an optional release is offered once per version, publication and requirement", async () => {
  const { app, service } = await openWithService(() => offer());
  try {
    await dialog(app.page).waitFor();
    assert.equal(await app.storageItem("scrivetaidwel.update.lastPrompted"), "2.2.0:2026-01-02:normal");
    // Notes are text: the markup shows as typed and makes no element.
    assert.equal(await dialog(app.page).locator(".update-notes").innerText(), "修复了保存提示。\n<b>新增</b>时间线视图。");
    assert.equal(await dialog(app.page).locator(".update-notes b").count(), 0);
    await app.screenshot("update-offer");
    await dialog(app.page).getByRole("button", { name: "稍后" }).click();
    assert.equal(await dialog(app.page).count(), 0);

    await app.page.reload();
    await afterCheck(app, service, 2);
    assert.equal(await dialog(app.page).count(), 0, "the same key is not offered again");

    service.reply = () => offer({ release: { ...offer().release, publishedAt: "2026-01-05" } });
    await app.page.reload();
    await dialog(app.page).waitFor();
    assert.equal(await app.storageItem("scrivetaidwel.update.lastPrompted"), "2.2.0:2026-01-05:normal");

    service.reply = () => offer({ enabled: false, required: true, latestVersion: "9.0.0" });
    await app.page.reload();
    await afterCheck(app, service, 4);
    assert.equal(await dialog(app.page).count(), 0, "a reply with enabled false never opens the dialog");
    assert.deepEqual(app.consoleErrors, []);
  } finally {
    await app.close();
  }
});

test("a required release cannot be closed until installing fails, and shows its download progress", async () => {
  let release;
  const held = new Promise((resolve) => (release = resolve));
  let app;
  const bridge = {
    "plugin:updater|check": { version: "2.2.0", currentVersion: "2.1.8" },
    "plugin:updater|download_and_install": async ({ channel }) => {
      await app.page.evaluate((channel) => {
        const send = (event, data) => window.dispatchEvent(new CustomEvent("quillora-updater", { detail: { channel, event, data } }));
        send("Started", { contentLength: 10485760 });
        send("Progress", { chunkLength: 2621440 });
        send("Progress", { chunkLength: 2621440 });
      }, channel);
      await held;
      return fail("更新包的签名验证失败，已拒绝安装");
    },
  };
  const opened = await openWithService(() => offer({ required: true }), bridge);
  app = opened.app;
  try {
    await dialog(app.page).waitFor();
    assert.deepEqual(await buttonNames(app.page), ["立即下载并安装"]);
    await app.page.mouse.click(10, 10);  // the darkened area
    assert.equal(await dialog(app.page).count(), 1);

    await dialog(app.page).getByRole("button", { name: "立即下载并安装" }).click();
    const status = dialog(app.page).getByRole("status");
    await app.page.waitForFunction(() => document.querySelector(".update-status")?.textContent?.includes("50%"));
    assert.equal(await status.innerText(), "正在下载更新包：50% (5.0 MB / 10.0 MB)");
    assert.deepEqual(await buttonNames(app.page), ["正在更新..."]);
    await app.screenshot("update-required-progress");

    release();
    await app.page.waitForFunction(() => document.querySelector(".update-status-error"));
    assert.equal(await status.innerText(), "自动更新失败：更新包的签名验证失败，已拒绝安装");
    assert.deepEqual(await buttonNames(app.page), ["关闭", "打开下载中心", "立即下载并安装"]);
    await app.screenshot("update-required-refused");
    await dialog(app.page).getByRole("button", { name: "关闭" }).click();
    assert.equal(await dialog(app.page).count(), 0);

    // A required release is offered again at the next start.
    await app.page.reload();
    await dialog(app.page).waitFor();
  } finally {
    await app.close();
  }
});

test("a required release that cannot be installed here can be closed, and offers the download centre", async () => {
  const { app } = await openWithService(() =>
    offer({ required: true, updaterReady: false, updaterMessage: "", downloadPageUrl: "https://updates.quillora.app/dl" }),
    { open_url: null },
  );
  try {
    await dialog(app.page).waitFor();
    assert.equal(await dialog(app.page).getByRole("status").innerText(), "后台还没有配置可自动安装的更新包。");
    assert.deepEqual(await buttonNames(app.page), ["关闭", "打开下载中心", "立即下载并安装"]);
    assert.equal(await dialog(app.page).getByRole("button", { name: "立即下载并安装" }).isDisabled(), true);
    await dialog(app.page).getByRole("button", { name: "打开下载中心" }).click();
    await app.page.waitForTimeout(200);
    assert.deepEqual(
      app.calls.filter(([name]) => name === "open_url"),
      [["open_url", { url: "https://updates.quillora.app/dl" }]],
    );
    await app.page.mouse.click(10, 10);
    assert.equal(await dialog(app.page).count(), 0);
  } finally {
    await app.close();
  }
});

test("at a first start with an offer waiting: the data root, then the guide, then the offer, one at a time", async () => {
  const service = { checks: 0 };
  const { bridge } = fakeBackEnd([project]);
  const app = await openApp({
    bridge,
    firstRun: true,
    storage: { "scrivetaidwel.mvp.library": JSON.stringify({ activeProjectId: project.id, projects: [project] }) },
    beforeLoad: (page) =>
      page.route(SERVICE, (route) => {
        service.checks += 1;
        return route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify(offer()) });
      }),
  });
  const { page } = app;
  // The modal dialogs shown (the settings dialog stays mounted, hidden).
  const open = () =>
    page
      .locator('[role="dialog"][aria-modal="true"]')
      .evaluateAll((ds) =>
        ds
          .filter((d) => d.getBoundingClientRect().width > 0)
          .map((d) => d.getAttribute("aria-label") ?? document.getElementById(d.getAttribute("aria-labelledby"))?.textContent),
      );
  try {
    await page.getByRole("dialog", { name: "设置小说数据保存目录" }).waitFor();
    await afterCheck(app, service, 1);
    assert.deepEqual(await open(), ["设置小说数据保存目录"], "the data-root choice alone, with the offer waiting");

    await page.getByRole("button", { name: "确认使用此目录" }).click();
    await page.getByRole("dialog", { name: "新手写作者向导" }).waitFor();
    await page.waitForTimeout(300);
    assert.deepEqual(await open(), ["新手写作者向导"], "the guide alone once the data root is confirmed");

    await page.getByRole("button", { name: "关闭新手向导" }).click();
    await dialog(page).waitFor();
    assert.deepEqual(await open(), ["软件更新"], "the offer alone once the guide is closed");
    assert.equal(await app.storageItem("scrivetaidwel.update.lastPrompted"), "2.2.0:2026-01-02:normal");
    await dialog(page).getByRole("button", { name: "稍后" }).click();
    assert.deepEqual(await open(), []);
  } finally {
    await app.close();
  }
});
