// Shortcut hints name Ctrl on Linux and Windows and Cmd only on a Mac, as
// the browser's user agent tells the page.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openApp } from "./harness.mjs";

const AGENTS = [
  ["Linux", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15", "Ctrl"],
  ["Windows", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36", "Ctrl"],
  ["Mac", "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15", "Cmd"],
];

for (const [system, agent, key] of AGENTS) {
  test(`tooltips on ${system} name ${key}`, async () => {
    const app = await openApp({
      beforeLoad: (page) =>
        page.addInitScript((ua) => {
          Object.defineProperty(navigator, "userAgent", { get: () => ua });
          Object.defineProperty(navigator, "platform", { get: () => (ua.includes("Mac") ? "MacIntel" : ua.includes("Windows") ? "Win32" : "Linux x86_64") });
        }, agent),
    });
    try {
      const { page } = app;
      await page.locator(".ProseMirror").waitFor();
      const titles = await page.evaluate(() => [...document.querySelectorAll("[title]")].map((e) => e.getAttribute("title")));
      // The save button shows only for a folder project in the desktop window.
      const hints = titles.filter((t) => /\((?:Ctrl|Cmd)\+/.test(t)).sort();
      assert.deepEqual(hints, [
        `加粗 (${key}+B)`,
        `撤销 (${key}+Z)`,
        `斜体 (${key}+I)`,
        `重做 (${key}+Shift+Z)`,
      ].sort());
    } finally {
      await app.close();
    }
  });
}
