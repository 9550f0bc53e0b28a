// The diagnostics log under a storm of console errors, in headless Chromium:
// 10,000 console errors meant for one second (100 bursts of 100, one every
// 10 ms; every 500th error carries a 2-million-character text, as a logged
// project would).
//
// 1. The capture alone: the log module bundled into a blank page, installed
//    over a console that does nothing, so the figures are the log's own.
// 2. The workspace with the settings dialog open on its diagnostics tab and
//    the browser's real console beneath the capture. Chromium's console
//    under automation costs about a millisecond a call by itself (measured
//    here too, in a blank page without the capture), so this storm lasts
//    longer than a second.
// 3. The same storm in a blank page on the real console without the capture
//    (the automation's share), and in the workspace over a console that does
//    nothing (the page's share).
// Measured: the entries kept, the longest kept message, the gaps between
// animation frames until the last error is in the log (and, in 2, shown),
// the page's script heap before and after.
//
//   node bench/diagnostics_burst.mjs     (from the repository root, after the front end is built)
import { mkdirSync, writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import path from "node:path";
import { REPO, openApp, sharedBrowser } from "../e2e/browser/harness.mjs";
import { bundleModule } from "./bundle_module.mjs";
import { fakeBackEnd, folderProject, seededStorage } from "../e2e/browser/workspace_fixture.mjs";

const OUT = path.join(REPO, "test-output/bench");

const bundleLogModule = () => bundleModule("views/diagnostics/diagnosticsLog.ts", "DiagnosticsBench");

/** Runs `send(i)` for i = 1..10,000 in 100 bursts 10 ms apart, recording frame gaps until `done()` holds. */
const STORM = `async function storm(send, done) {
  const gaps = [];
  let last = performance.now();
  let running = true;
  const tick = (now) => { gaps.push(now - last); last = now; if (running) requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  const started = performance.now();
  let sent = 0, callMs = 0;
  await new Promise((resolve) => {
    const burst = () => {
      const t0 = performance.now();
      for (let i = 0; i < 100; i++) send(++sent);
      callMs += performance.now() - t0;
      if (sent < 10000) setTimeout(burst, 10); else resolve();
    };
    burst();
  });
  const stormMs = performance.now() - started;
  while (!done()) await new Promise((r) => setTimeout(r, 5));
  const settledMs = performance.now() - started;
  await new Promise((r) => setTimeout(r, 200));
  running = false;
  gaps.sort((a, b) => a - b);
  const r1 = (x) => Math.round(x * 10) / 10;
  return { consoleErrors: sent, stormMs: Math.round(stormMs), callMsTotal: Math.round(callMs), settledAfterMs: Math.round(settledMs),
    frames: gaps.length, medianFrameGapMs: r1(gaps[Math.floor(gaps.length / 2)]), longestFrameGapMs: r1(gaps[gaps.length - 1]) };
}`;

const heapMB = () => (performance.memory ? Math.round(performance.memory.usedJSHeapSize / 1e5) / 10 : null);

async function captureAlone(code) {
  const browser = await sharedBrowser();
  const page = await browser.newPage();
  await page.setContent("<!doctype html><title>bench</title>");
  await page.addScriptTag({ content: code });
  await page.addScriptTag({ content: STORM + "; window.storm = storm;" });
  const result = await page.evaluate(async (heapSource) => {
    const heap = eval(heapSource);
    const log = window.DiagnosticsBench;
    const quiet = { error() {}, warn() {} };
    log.installDiagnosticsCapture(window, quiet);
    let notified = 0;
    log.subscribeDiagnostics(() => notified++);
    const big = "章".repeat(2_000_000);
    const heapBefore = heap();
    const send = (n) => (n % 500 === 0 ? quiet.error("保存失败：", big) : quiet.error("章节保存失败 #" + n, new Error("磁盘已满 " + n)));
    const last = "章节保存失败 #9999 磁盘已满 9999";
    const timing = await window.storm(send, () => log.getDiagnosticEntries().some((e) => e.message === last));
    const entries = log.getDiagnosticEntries();
    return {
      ...timing,
      entriesKept: entries.length,
      longestMessageKept: Math.max(...entries.map((e) => e.message.length)),
      listenerCalls: notified,
      heapBeforeMB: heapBefore,
      heapAfterMB: heap(),
    };
  }, `(${heapMB})`);
  const baseline = await page.evaluate(() => {
    const t0 = performance.now();
    for (let n = 1; n <= 1000; n++) console.info("x" + n, new Error("y"));
    return { chromiumConsoleMsPer1000Calls: Math.round(performance.now() - t0) };
  });
  await page.close();
  return { ...result, ...baseline };
}

// The same storm in a blank page without the capture, on the browser's real
// console: what the automation's console forwarding costs by itself.
async function consoleAlone() {
  const browser = await sharedBrowser();
  const page = await browser.newPage();
  await page.setContent("<!doctype html><title>bench</title>");
  await page.addScriptTag({ content: STORM + "; window.storm = storm;" });
  const result = await page.evaluate(async () => {
    const big = "章".repeat(2_000_000);
    const send = (n) => (n % 500 === 0 ? console.error("保存失败：", big) : console.error("章节保存失败 #" + n, new Error("磁盘已满 " + n)));
    return window.storm(send, () => true);
  });
  await page.close();
  return result;
}

// The workspace with the settings dialog open on its diagnostics tab. With
// `quietConsole` the browser's console functions are replaced by ones that
// do nothing before the page starts, so the capture wraps those and the
// automation never sees a message: the figures are then the page's own.
async function workspaceStorm({ quietConsole }) {
  const project = folderProject("b", "雾港", "<p>正文</p>");
  const { bridge } = fakeBackEnd([project]);
  const beforeLoad = quietConsole
    ? (page) => page.addInitScript(() => {
        console.error = () => {};
        console.warn = () => {};
      })
    : undefined;
  const app = await openApp({ bridge, storage: seededStorage([project]), beforeLoad });
  const { page } = app;
  try {
    await page.locator(".app-shell").waitFor();
    await page.getByTitle("全局系统设置 (关于)").click();
    const dialog = page.getByRole("dialog", { name: "系统设置" });
    await dialog.getByRole("tab", { name: "异常诊断日志" }).click();
    await dialog.getByLabel("诊断日志").waitFor();
    await page.addScriptTag({ content: STORM + "; window.storm = storm;" });
    return await page.evaluate(async (heapSource) => {
      const heap = eval(heapSource);
      const big = "章".repeat(2_000_000);
      const heapBefore = heap();
      const send = (n) => (n % 500 === 0 ? console.error("保存失败：", big) : console.error("章节保存失败 #" + n, new Error("磁盘已满 " + n)));
      const last = "章节保存失败 #9999 磁盘已满 9999";
      const shown = () => [...document.querySelectorAll(".settings-log-message")].some((e) => e.textContent === last);
      const timing = await window.storm(send, shown);
      return {
        ...timing,
        rowsShown: document.querySelectorAll(".settings-log-row").length,
        longestMessageShown: Math.max(...[...document.querySelectorAll(".settings-log-message")].map((e) => e.textContent.length)),
        heapBeforeMB: heapBefore,
        heapAfterMB: heap(),
      };
    }, `(${heapMB})`);
  } finally {
    await app.close();
  }
}

const result = {
  captureAlone: await captureAlone(await bundleLogModule()),
  chromiumConsoleAlone: await consoleAlone(),
  workspaceWithQuietConsole: await workspaceStorm({ quietConsole: true }),
  workspaceWithChromiumConsole: await workspaceStorm({ quietConsole: false }),
  loadAverage: loadavg().map((l) => Number(l.toFixed(2))),
};
mkdirSync(OUT, { recursive: true });
writeFileSync(path.join(OUT, "diagnostics_burst.json"), JSON.stringify(result, null, 2));
console.log(JSON.stringify(result, null, 2));
process.exit(0);
