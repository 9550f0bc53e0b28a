// The first-run guide in headless Chromium with a fake desktop shell.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openApp } from "./harness.mjs";
import { fakeBackEnd, folderProject, seededStorage } from "./workspace_fixture.mjs";

const KEY = "scrivetaidwel.onboarding.completed";
const project = folderProject("g", "雾港");
const guide = (page) => page.getByRole("dialog", { name: "新手写作者向导" });
const stepLine = (page) => guide(page).locator(".guide-step-line").innerText();

async function firstStart() {
  const { bridge } = fakeBackEnd([project]);
  const app = await openApp({ bridge, storage: seededStorage([project]), firstRun: true });
  await app.page.locator(".app-shell").waitFor();
  return app;
}

test("the guide shows on first start, walks its steps, and closing it sticks after a reload", async () => {
  const app = await firstStart();
  try {
    await guide(app.page).waitFor();
    assert.equal(await stepLine(app.page), "📖 新手写作者向导 • STEP 1 OF 6");
    assert.ok(await guide(app.page).getByRole("button", { name: "上一步" }).isDisabled());
    await app.screenshot("onboarding-step1");
    // A click beside the card does nothing.
    await app.page.mouse.click(5, 5);
    await guide(app.page).waitFor();
    await guide(app.page).getByRole("button", { name: "下一步" }).click();
    await guide(app.page).getByRole("button", { name: "下一步" }).click();
    assert.equal(await stepLine(app.page), "📖 新手写作者向导 • STEP 3 OF 6");
    assert.equal(await guide(app.page).locator(".guide-bar-current").count(), 1);
    assert.equal(await app.storageItem(KEY), null);
    await guide(app.page).getByRole("button", { name: "关闭新手向导" }).click();
    assert.equal(await guide(app.page).count(), 0);
    assert.equal(await app.storageItem(KEY), "true");
    await app.page.reload();
    await app.page.locator(".app-shell").waitFor();
    await app.page.waitForTimeout(300);
    assert.equal(await guide(app.page).count(), 0);
  } finally {
    await app.close();
  }
});

test("the last step closes with its main button or imports the sample, both marking the guide seen", async () => {
  for (const [button, imports] of [
    ["开启写作之旅", false],
    ["💡 直接导入《vade》体验", true],
  ]) {
    const app = await firstStart();
    try {
      for (let i = 0; i < 5; i++) await guide(app.page).getByRole("button", { name: "下一步" }).click();
      assert.equal(await stepLine(app.page), "📖 新手写作者向导 • STEP 6 OF 6");
      await guide(app.page).getByRole("button", { name: button }).click();
      await guide(app.page).waitFor({ state: "detached" });
      assert.equal(await app.storageItem(KEY), "true");
      const titles = await app.page.evaluate(() =>
        JSON.parse(localStorage.getItem("scrivetaidwel.mvp.library") ?? "{}").projects?.map((p) => p.title) ?? [],
      );
      assert.equal(titles.some((t) => t.includes("vade")), imports, `sample imported by ${button}: ${titles}`);
    } finally {
      await app.close();
    }
  }
});
