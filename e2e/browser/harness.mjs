// Shared pieces of the browser tests: the built page served from a tiny
// static server on 127.0.0.1, Debian's Chromium driven by playwright-core with
// a fresh profile, and a fake desktop shell that records every command and
// answers it from a script. Test files that import it get one browser,
// closed by the harness after their last test.
//
//   const app = await openApp({ bridge: { get_default_projects_root: "/srv/n" } });
//   await app.page.getByRole("dialog").waitFor();
//   app.calls        // [[name, args], ...] across reloads
//   app.alerts       // texts of every alert, confirm and prompt
//   await app.close();
//
// Without `bridge` the page runs in web debug mode (no shell present).
import assert from "node:assert/strict";
import { createReadStream, existsSync, mkdirSync, statSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";
import { after } from "node:test";
import { fileURLToPath } from "node:url";
import { isDeepStrictEqual } from "node:util";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const REPO = path.resolve(here, "../..");
export const DIST = path.join(REPO, "frontend/dist");
export const OUTPUT = path.join(REPO, "test-output/browser");

const CHROMIUM = "/usr/bin/chromium";
export const UPDATE_SERVICE = "https://updates.quillora.app/**";
const CHROMIUM_ARGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

const CONTENT_TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".json": "application/json",
  ".woff2": "font/woff2",
};

/** Serves `root` on 127.0.0.1 at a free port; unknown paths get index.html, as the shell does for the page. */
export async function serveDist(root = DIST) {
  if (!existsSync(path.join(root, "index.html"))) {
    throw new Error(`${root}/index.html is missing: build the front end first (make build)`);
  }
  const server = createServer((req, res) => {
    const urlPath = decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname);
    let file = path.join(root, path.normalize(urlPath));
    if (!file.startsWith(root) || !existsSync(file) || statSync(file).isDirectory()) {
      file = path.join(root, "index.html");
    }
    res.writeHead(200, { "content-type": CONTENT_TYPES[path.extname(file)] ?? "application/octet-stream" });
    createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

let shared = null;

/**
 * Headless Chromium, started once per test file and closed when the file's
 * tests end. Playwright gives it a new, temporary --user-data-dir; every app
 * gets a context of its own, so storage never leaks between tests.
 */
export function sharedBrowser() {
  shared ??= chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
  return shared;
}

after(async () => {
  if (shared) await (await shared).close();
});

async function newContext(timezoneId) {
  const browser = await sharedBrowser();
  return browser.newContext({ viewport: { width: 1280, height: 820 }, locale: "zh-CN", ...(timezoneId ? { timezoneId } : {}) });
}

/** A failed command in a bridge script: the page's call rejects with `text`. */
export class Failure {
  constructor(text) {
    this.text = text;
  }
}
export const fail = (text) => new Failure(text);

/**
 * Installs the fake desktop shell in every page of `context`: the page sees
 * `window.__QUILLORA__.invoke` before its scripts run, as the desktop shell
 * injects it. `script` maps a command name to its answer: a value, a `fail(text)`,
 * or a (possibly async) function of the arguments giving either. A command
 * missing from the script is rejected as the shell rejects unknown names.
 */
export async function installFakeBridge(context, script) {
  const calls = [];
  await context.exposeBinding("__quilloraFakeInvoke", async (_source, name, args) => {
    // The shell keeps the page's note of chapters not yet saved, apart from
    // the calls the tests read; a page started fresh is given back no loss.
    if (name === "note_unsent_edits" && !Object.hasOwn(script, name)) return { value: [] };
    calls.push([name, args]);
    if (!Object.hasOwn(script, name)) return { error: `Command ${name} not found` };
    const entry = script[name];
    const answer = typeof entry === "function" ? await entry(args) : entry;
    return answer instanceof Failure ? { error: answer.text } : { value: answer ?? null };
  });
  await context.addInitScript(() => {
    const invoke = (name, args = {}) =>
      window.__quilloraFakeInvoke(name, args).then((reply) => ("error" in reply ? Promise.reject(reply.error) : reply.value));
    Object.defineProperty(window, "__QUILLORA__", { value: Object.freeze({ invoke }) });
  });
  return calls;
}

/**
 * Opens the page. Alerts and confirms are recorded and accepted; prompts are
 * answered from `promptAnswers` in order (dismissed when none is left).
 * Console errors and page errors are recorded too. `beforeLoad(page)` runs
 * before the first load (for example to install the page's clock).
 * `timezoneId` sets the page's time zone (by default the machine's).
 * The first-run guide is marked as seen unless `firstRun` is set, so that it
 * covers nothing a test means to reach.
 */
export async function openApp({ bridge, promptAnswers = [], storage = {}, beforeLoad, timezoneId, firstRun = false } = {}) {
  if (!firstRun) storage = { "scrivetaidwel.onboarding.completed": "true", ...storage };
  const server = await serveDist();
  const context = await newContext(timezoneId);
  const calls = bridge ? await installFakeBridge(context, bridge) : [];
  if (Object.keys(storage).length) {
    // Seeds local storage once, before the first load only.
    await context.addInitScript((entries) => {
      if (sessionStorage.getItem("__seeded")) return;
      sessionStorage.setItem("__seeded", "1");
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }, storage);
  }
  // No test reaches the real update service: by default it answers that
  // updates are off. A test may route it itself (page routes come first).
  await context.route(UPDATE_SERVICE, (route) =>
    route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify({ success: true, enabled: false }) }),
  );
  const page = await context.newPage();
  const alerts = [];
  const consoleErrors = [];
  const answers = [...promptAnswers];
  page.on("dialog", async (dialog) => {
    alerts.push(dialog.message());
    if (dialog.type() === "prompt") {
      const answer = answers.shift();
      await (answer === undefined ? dialog.dismiss() : dialog.accept(answer));
    } else {
      await dialog.accept();
    }
  });
  page.on("console", (message) => {
    if (message.type() === "error") consoleErrors.push(message.text());
  });
  page.on("pageerror", (error) => consoleErrors.push(String(error)));
  if (beforeLoad) await beforeLoad(page);
  await page.goto(server.url);
  return {
    page,
    calls,
    alerts,
    consoleErrors,
    url: server.url,
    storageItem: (key) => page.evaluate((k) => localStorage.getItem(k), key),
    ...pageEnds(page, context, server),
  };
}

/**
 * The two ends every opened test page has: `screenshot(name)` saves a PNG
 * under test-output/browser/ for a person to look at, `close()` closes the
 * browser context and the page's server.
 */
export function pageEnds(page, context, server) {
  return {
    screenshot: async (name) => {
      mkdirSync(OUTPUT, { recursive: true });
      await page.screenshot({ path: path.join(OUTPUT, `${name}.png`) });
    },
    close: async () => {
      await context.close();
      await server.close();
    },
  };
}

/**
 * Reads `read()` until it gives `expected`, then asserts it: a page renders,
 * stores and counts after the input that caused it, later on a busy machine.
 * Fails with the last value read once `timeoutMs` of real time have passed.
 */
export async function assertEventually(read, expected, message, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const actual = await read();
    if (isDeepStrictEqual(actual, expected) || Date.now() > end) {
      assert.deepEqual(actual, expected, message);
      return;
    }
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}
