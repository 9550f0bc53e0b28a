// The real window at 1280 x 820 keeps its manners: at a first start with an
// update offer waiting, one dialog at a time (the data root, the guide, the
// offer); a split half shows every tool of its toolbar; and a row's tooltip
// is not drawn over the outline's context menu. The program is the test
// build that takes a page script, which sends the page's update check to a
// local service. Screenshots go to test-output/desktop/window-manners/.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Driver, waitFor } from "./webdriver.mjs";
import { bodyText, clickButton, DATA_ROOT_HEADING, freshHome } from "./workspace.mjs";
import { RUNNER, startUpdateService } from "./update_service.mjs";
import { findWindows } from "./x11.mjs";
import { controlsOutOfReach } from "../reach.mjs";

const OUTPUT = join(import.meta.dirname, "../../test-output/desktop/window-manners");
const WIDTH = 1280;
const HEIGHT = 820;

let service;
let home;
let driver;

before(async () => {
  service = await startUpdateService({
    offer: () => ({
      success: true,
      enabled: true,
      updateAvailable: true,
      required: false,
      latestVersion: "2.2.0",
      release: { title: "Quillora 2.2.0", publishedAt: "2026-01-02", notes: "本地更新服务提供的测试版本。" },
      downloadUrl: "https://updates.quillora.app/files/quillora-2.2.0",
    }),
    pkg: { name: "none", version: "0.0.0", bytes: Buffer.alloc(0), signature: "" },
    bytesPerSecond: 1,
  });
  const script = join(mkdtempSync("/tmp/quillora-manners-script."), "script.js");
  writeFileSync(
    script,
    `(() => {
      const realFetch = window.fetch.bind(window);
      window.fetch = (input, init) => realFetch(String(input).replace("https://updates.quillora.app", ${JSON.stringify(service.url)}), init);
    })();`,
  );
  const fresh = freshHome();
  home = fresh.home;
  // Painted without compositing, the window's pixels (a tooltip's too) can be read from the X server.
  driver = await Driver.start({ env: { ...fresh.env, QUILLORA_TEST_PAGE_SCRIPT: script, WEBKIT_DISABLE_COMPOSITING_MODE: "1" } });
  await driver.newSessionOnceFree(RUNNER);
  await waitFor(() => driver.run(() => document.querySelector(".app-shell") !== null), { what: "the workspace" });
  await driver.cmd("POST", "/window/rect", { width: WIDTH, height: HEIGHT });
  await waitFor(() => driver.run((w) => window.innerWidth === w, WIDTH), { what: `a window ${WIDTH} wide` });
});

after(async () => {
  await driver?.stop();
  await service?.close();
  if (home) rmSync(home, { recursive: true, force: true });
});

async function screenshot(name) {
  await driver.runAsync(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await new Promise((r) => setTimeout(r, 500));
  mkdirSync(OUTPUT, { recursive: true });
  const png = await driver.cmd("GET", "/screenshot");
  writeFileSync(join(OUTPUT, `${name}.png`), Buffer.from(png, "base64"));
}

// The modal dialogs drawn in the window (the settings dialog stays mounted, hidden).
const shownDialogs = () =>
  driver.run(() =>
    [...document.querySelectorAll('[role="dialog"][aria-modal="true"]')]
      .filter((d) => d.getBoundingClientRect().width > 0)
      .map((d) => d.getAttribute("aria-label") ?? document.getElementById(d.getAttribute("aria-labelledby"))?.textContent),
  );
const pageChecks = () => service.requests.filter((r) => r.startsWith("/api/check_update.php?") && !r.includes("format=updater")).length;

test("first start with an update offer waiting: the data root, then the guide, then the offer", { timeout: 120000 }, async () => {
  await waitFor(async () => (await bodyText(driver)).includes(DATA_ROOT_HEADING), { what: "the data-root dialog" });
  await waitFor(() => pageChecks() > 0, { what: "the page's update check" });
  await new Promise((r) => setTimeout(r, 500));
  assert.deepEqual(await shownDialogs(), [DATA_ROOT_HEADING], "the data-root choice alone");
  await screenshot("first-start-1-data-root");

  assert.ok(await clickButton(driver, "确认使用此目录"));
  await waitFor(() => driver.run(() => document.querySelector(".guide-card") !== null), { what: "the guide" });
  await new Promise((r) => setTimeout(r, 500));
  assert.deepEqual(await shownDialogs(), ["新手写作者向导"], "the guide alone once the data root is chosen");
  await screenshot("first-start-2-guide");

  await driver.run(() => document.querySelector('button[aria-label="关闭新手向导"]').click());
  await waitFor(() => driver.run(() => document.querySelector(".update-card") !== null), { what: "the update offer" });
  assert.deepEqual(await shownDialogs(), ["软件更新"], "the offer alone once the guide is closed");
  await screenshot("first-start-3-offer");
  assert.ok(await clickButton(driver, "稍后"));
  assert.deepEqual(await shownDialogs(), []);
});

test("a split half at 1280 x 820 has every tool in reach", { timeout: 120000 }, async () => {
  // The first start's own project: a chapter in the left half.
  await driver.run(() => document.querySelector('button[title="分屏对照模式"]').click());
  await waitFor(() => driver.run(() => document.querySelector(".split-pane-left .editor-toolbar") !== null), { what: "the split halves" });
  const width = await driver.run(() => document.querySelector(".split-pane-left").getBoundingClientRect().width);
  assert.ok(width < 520, `a half of the window (${width} px)`);
  assert.deepEqual(await driver.run(controlsOutOfReach, ".split-pane-left"), []);
  await screenshot("split-toolbar-1280");
  await driver.run(() => document.querySelector('button[title="分屏对照模式"]').click());
  await waitFor(() => driver.run(() => document.querySelector(".split-pane") === null), { what: "split screen off" });
});

// Viewable override-redirect windows other than the main one: a tooltip,
// or a popup menu of the toolkit.
function popups(mainId) {
  const tree = execFileSync("xwininfo", ["-root", "-children"], { encoding: "utf8" });
  const found = [];
  for (const m of tree.matchAll(/^\s+(0x[0-9a-f]+) .*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)/gm)) {
    if (m[1] === mainId) continue;
    const info = execFileSync("xwininfo", ["-id", m[1]], { encoding: "utf8" });
    if (!info.includes("IsViewable") || !/Override Redirect State: yes/.test(info)) continue;
    found.push({ id: m[1], left: Number(m[6]), top: Number(m[7]), width: Number(m[2]), height: Number(m[3]) });
  }
  return found;
}

test("no tooltip over the outline's context menu, opened by a right-click on a row or by its 更多 button", { timeout: 120000 }, async () => {
  const [main] = findWindows("Quillora");
  assert.ok(main, "the main window on the X server");
  const origin = execFileSync("xwininfo", ["-id", main.id], { encoding: "utf8" });
  const x0 = Number(origin.match(/Absolute upper-left X:\s+(-?\d+)/)[1]);
  const y0 = Number(origin.match(/Absolute upper-left Y:\s+(-?\d+)/)[1]);
  const target = (selector) =>
    driver.run((sel) => {
      const row = [...document.querySelectorAll(".binder-row")].find((e) => e.textContent.includes("第一章"));
      const el = sel === "row" ? row : row.querySelector(sel);
      const r = el.getBoundingClientRect();
      return { x: Math.round(sel === "row" ? r.left + 60 : r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
    }, selector);
  const ways = [
    ["a right-click on the row", "row", "3"],
    ["a click on the row's 更多 button", ".row-more", "1"],
  ];
  for (const [way, selector, button] of ways) {
    // Rest on the row until its tooltip shows, then open the menu there.
    const at = await target(selector);
    execFileSync("xdotool", ["mousemove", String(x0 + at.x - 1), String(y0 + at.y)]);
    execFileSync("xdotool", ["mousemove", String(x0 + at.x), String(y0 + at.y)]);
    await waitFor(() => popups(main.id).length > 0, { what: `the tooltip before ${way}`, timeout: 5000 });
    execFileSync("xdotool", ["click", button]);
    await waitFor(() => driver.run(() => document.querySelector(".binder-menu") !== null), { what: `the menu by ${way}` });
    // The writer's hand moves a little; a tooltip shows after the pointer rests.
    execFileSync("xdotool", ["mousemove_relative", "--", "1", "1"]);
    await new Promise((r) => setTimeout(r, 2000));
    const menu = await driver.run(() => {
      const r = document.querySelector(".binder-menu").getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    });
    const over = popups(main.id).filter(
      (p) => p.left < x0 + menu.right && p.left + p.width > x0 + menu.left && p.top < y0 + menu.bottom && p.top + p.height > y0 + menu.top,
    );
    mkdirSync(OUTPUT, { recursive: true });
    execFileSync("import", ["-window", "root", join(OUTPUT, `binder-menu-${button === "3" ? "right-click" : "more"}.png`)]);
    assert.deepEqual(over, [], `no tooltip over the menu opened by ${way}`);
    execFileSync("xdotool", ["key", "Escape"]);
    await waitFor(() => driver.run(() => document.querySelector(".binder-menu") === null), { what: "the menu to close" });
    // Away from the outline, so the next tooltip starts afresh.
    execFileSync("xdotool", ["mousemove", String(x0 + 700), String(y0 + 600)]);
    await waitFor(() => popups(main.id).length === 0, { what: "no tooltip away from the outline", timeout: 5000 });
  }
});
