// The data-root dialog of a first start, in the built page with a fake
// desktop shell, and its absence in web debug mode.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { fail, openApp } from "./harness.mjs";

const SUGGESTED = "/root/Documents/Quillora/Projects";
const ROOT_KEY = "scrivetaidwel.data.root";
const CONFIRMED_KEY = "scrivetaidwel.data.root.confirmed";

const dialog = (page) => page.getByRole("dialog", { name: "设置小说数据保存目录" });
const confirmButton = (page) => page.getByRole("button", { name: "确认使用此目录" });
const chooseButton = (page) => page.getByRole("button", { name: "选择其他目录" });

async function withApp(options, body) {
  const app = await openApp(options);
  try {
    await body(app);
  } finally {
    await app.close();
  }
}

describe("data-root dialog", () => {
  it("opens on first start with the suggested folder; confirming prepares it and survives a reload", () =>
    withApp({ bridge: { get_default_projects_root: SUGGESTED, prepare_data_root: SUGGESTED } }, async (app) => {
      const { page } = app;
      await dialog(page).waitFor();
      await app.screenshot("data-root-dialog");
      const text = await dialog(page).innerText();
      assert.match(text, /软件安装文件和小说项目数据会分开保存。后续升级安装包只更新程序本体，不覆盖您的正文、素材和备份。/);
      assert.match(text, /当前数据根目录/);
      assert.equal(await page.locator(".data-root-path").innerText(), SUGGESTED);
      assert.equal(await page.getByText("当前目录位于 C 盘", { exact: false }).count(), 0);

      await confirmButton(page).click();
      await dialog(page).waitFor({ state: "detached" });
      assert.deepEqual(app.calls, [
        ["get_default_projects_root", {}],
        ["prepare_data_root", { rootDir: SUGGESTED }],
      ]);
      assert.equal(await app.storageItem(ROOT_KEY), SUGGESTED);
      assert.equal(await app.storageItem(CONFIRMED_KEY), "true");

      await page.reload();
      await page.locator("main").waitFor({ state: "attached" });
      await page.waitForTimeout(300);
      assert.equal(await dialog(page).count(), 0);
      assert.equal(app.calls.length, 2, "a confirmed root asks the back end nothing at start");
      assert.deepEqual(app.alerts, []);
    }));

  it("keeps a refused folder on screen with both messages, then accepts another choice", () =>
    withApp(
      {
        bridge: {
          get_default_projects_root: "/usr",
          prepare_data_root: ({ rootDir }) => (rootDir === "/usr" ? fail("不能使用系统目录作为数据目录：/usr") : rootDir),
          select_directory_at: "/data/我的小说",
        },
      },
      async (app) => {
        const { page } = app;
        await dialog(page).waitFor();
        await confirmButton(page).click();
        await page.getByRole("alert").waitFor();
        assert.equal(await page.getByRole("alert").innerText(), "数据目录准备失败，请换一个目录后重试。");
        assert.deepEqual(app.alerts, ["数据目录不可用：不能使用系统目录作为数据目录：/usr"]);
        assert.equal(await page.locator(".data-root-path").innerText(), "/usr");
        assert.ok(await confirmButton(page).isEnabled());
        assert.ok(app.consoleErrors.some((line) => line.startsWith("Failed to prepare data root:")));
        await app.screenshot("data-root-refused");

        await chooseButton(page).click();
        await dialog(page).waitFor({ state: "detached" });
        assert.deepEqual(app.calls.slice(2), [
          ["select_directory_at", { defaultDir: "/usr" }],
          ["prepare_data_root", { rootDir: "/data/我的小说" }],
        ]);
        assert.equal(await app.storageItem(ROOT_KEY), "/data/我的小说");
      },
    ));

  it("asks for a folder when none can be suggested, and refuses a path of blanks without calling", () =>
    withApp({ bridge: { get_default_projects_root: fail("无法确定默认目录") } }, async (app) => {
      const { page } = app;
      await dialog(page).waitFor();
      assert.equal(await page.locator(".data-root-path").innerText(), "正在计算推荐目录...");
      assert.ok(await confirmButton(page).isDisabled());
      assert.deepEqual(app.alerts, [], "the suggestion fails silently");
    }).then(() =>
      withApp({ bridge: { get_default_projects_root: "   " } }, async (app) => {
        const { page } = app;
        await dialog(page).waitFor();
        await confirmButton(page).click();
        await page.getByRole("alert").waitFor();
        assert.equal(await page.getByRole("alert").innerText(), "请先选择一个数据目录。");
        assert.deepEqual(app.calls, [["get_default_projects_root", {}]]);
      }),
    ));

  it("reopens at every start while the stored root is unconfirmed", () =>
    withApp({ bridge: {}, storage: { [ROOT_KEY]: "/srv/旧目录" } }, async (app) => {
      const { page } = app;
      for (let start = 0; start < 2; start++) {
        await dialog(page).waitFor();
        assert.equal(await page.locator(".data-root-path").innerText(), "/srv/旧目录");
        await page.reload();
      }
      await dialog(page).waitFor();
      assert.deepEqual(app.calls, [], "a stored root needs no suggestion");
    }));

  it("warns about drive C and shows the busy label while the back end prepares", () => {
    let release;
    const prepared = new Promise((resolve) => (release = resolve));
    const root = "C:\\Users\\writer\\Documents\\Quillora\\Projects";
    return withApp({ bridge: { get_default_projects_root: root, prepare_data_root: () => prepared } }, async (app) => {
      const { page } = app;
      await dialog(page).waitFor();
      await page.getByText("当前目录位于 C 盘。Windows 重装系统时 C 盘数据风险更高，建议改到 D/E/F 盘。").waitFor();
      await app.screenshot("data-root-drive-c");
      await confirmButton(page).click();
      const busy = page.getByRole("button", { name: "正在准备..." });
      await busy.waitFor();
      assert.ok(await busy.isDisabled());
      assert.ok(await chooseButton(page).isDisabled());
      release(root);
      await dialog(page).waitFor({ state: "detached" });
    });
  });

  it("never opens in web debug mode", () =>
    withApp({}, async (app) => {
      const { page } = app;
      await page.locator("main").waitFor({ state: "attached" });
      await page.waitForTimeout(300);
      assert.equal(await dialog(page).count(), 0);
      assert.equal(await page.evaluate(() => typeof window.__QUILLORA__), "undefined");
      assert.deepEqual(app.consoleErrors, []);
    }));
});
