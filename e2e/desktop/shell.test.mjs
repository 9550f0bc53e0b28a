// The real program under Xvfb and a private D-Bus session, driven through
// WebKitGTK's WebDriver: window, page, bridge, close-to-tray, second launch.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { existsSync, readFileSync, readdirSync, statSync } from "node:fs";
import { homedir } from "node:os";
import { dirname, join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { Driver, waitFor } from "./webdriver.mjs";
import { findWindows, mapState, requestClose } from "./x11.mjs";

const BIN = process.env.QUILLORA_BIN;
const STARTUP_LOG = join(dirname(BIN), "startup.log");
const IDENTIFIER = "com.korvane.scrivetaidwel";
const CSP =
  "default-src 'self' asset: https: http://localhost:* http://127.0.0.1:*; script-src 'self'; " +
  "style-src 'self' 'unsafe-inline'; img-src 'self' asset: data: blob: https: http://localhost:* http://127.0.0.1:*; " +
  "font-src 'self' data:; connect-src 'self' ipc: http://ipc.localhost https: http://localhost:* http://127.0.0.1:*";

const logSize = () => (existsSync(STARTUP_LOG) ? statSync(STARTUP_LOG).size : 0);
const logSince = (offset) => readFileSync(STARTUP_LOG).subarray(offset).toString("utf8");
const invoke = (driver, name, args) => driver.runAsync((n, a) => window.__QUILLORA__.invoke(n, a), name, args);

describe("desktop shell", () => {
  let driver;
  let foreign;
  let foreignOrigin;

  before(async () => {
    foreign = createServer((req, res) => {
      res.setHeader("content-type", "text/html");
      res.setHeader("access-control-allow-origin", "*");
      res.end("<p>another origin</p>");
    });
    await new Promise((resolve) => foreign.listen(0, "127.0.0.1", resolve));
    foreignOrigin = `http://127.0.0.1:${foreign.address().port}`;
    driver = await Driver.start();
    await driver.newSession(BIN);
    await waitFor(() => driver.run(() => document.getElementById("root")?.childElementCount > 0 || document.body.innerText.length > 0), {
      what: "the page to render",
    });
  });

  after(async () => {
    await driver?.stop();
    foreign?.close();
  });

  test("the window opens at 1280x820 showing the embedded page in a secure context", async () => {
    assert.deepEqual(await driver.cmd("GET", "/window/rect"), { x: 0, y: 0, width: 1280, height: 820 });
    const [win] = findWindows("Quillora");
    assert.ok(win, "an X window titled Quillora");
    assert.equal(`${win.width}x${win.height}`, "1280x820");
    assert.equal(mapState(win.id), "IsViewable");

    // The window cannot be made smaller than 1060x720.
    await driver.cmd("POST", "/window/rect", { width: 800, height: 600 });
    assert.deepEqual(await driver.cmd("GET", "/window/rect"), { x: 0, y: 0, width: 1060, height: 720 });
    await driver.cmd("POST", "/window/rect", { width: 1280, height: 820 });
    // The page hears of the resize a moment after the window has it.
    await waitFor(() => driver.run(() => innerWidth === 1280 && innerHeight === 820), { what: "the page at 1280x820" }).catch(() => {});

    const page = await driver.run(() => ({
      url: location.href,
      title: document.title,
      size: [innerWidth, innerHeight],
      secure: isSecureContext,
      uuid: /^[0-9a-f-]{36}$/.test(crypto.randomUUID()),
    }));
    assert.deepEqual(page, { url: "app://main/index.html", title: "Quillora", size: [1280, 820], secure: true, uuid: true });
  });

  test("every file is served decompressed with its type and the security policy, which blocks inline scripts", async () => {
    const served = await driver.runAsync(async () => {
      const r = await fetch("index.html");
      const text = await r.text();
      const missing = await fetch("no-such-file.js");
      const s = document.createElement("script");
      s.textContent = "window.__inlineRan = true";
      document.body.appendChild(s);
      const styled = document.createElement("div");
      styled.setAttribute("style", "width: 123px");
      document.body.appendChild(styled);
      const width = styled.getBoundingClientRect().width;
      styled.remove();
      return {
        status: r.status,
        type: r.headers.get("content-type"),
        csp: r.headers.get("content-security-policy"),
        html: text.startsWith("<!doctype html>"),
        missing: missing.status,
        inlineRan: window.__inlineRan === true,
        inlineStyle: width,
      };
    });
    assert.deepEqual(served, {
      status: 200,
      type: "text/html; charset=utf-8",
      csp: CSP,
      html: true,
      missing: 404,
      inlineRan: false,
      inlineStyle: 123,
    });
  });

  test("the policy lets the page reach loopback services over http, and no other plain-http address", async () => {
    const result = await driver.runAsync(async (loopback) => {
      const violations = [];
      document.addEventListener("securitypolicyviolation", (e) => violations.push(e.blockedURI));
      const local = await fetch(`${loopback}/model`).then((r) => r.text(), (e) => `failed: ${e}`);
      const remote = await fetch("http://192.0.2.1/model").then(() => "reached", () => "blocked");
      // The violation event comes after the refusal; a busy machine may take a while.
      for (let waited = 0; violations.length === 0 && waited < 10000; waited += 50) await new Promise((r) => setTimeout(r, 50));
      return { local, remote, violations };
    }, foreignOrigin);
    assert.deepEqual(result, { local: "<p>another origin</p>", remote: "blocked", violations: ["http://192.0.2.1/model"] });
  });

  test("commands answer through the bridge, and failures reject with their error text", async () => {
    assert.equal(await invoke(driver, "store_provider_key", { key: "sk-e2e" }), null);
    assert.equal(await invoke(driver, "read_provider_key", {}), "sk-e2e");
    assert.equal(await invoke(driver, "store_provider_key", { key: "" }), null);

    const rejected = [
      ["load_project", {}, "invalid args `dirPath` for command `load_project`: command load_project missing required key dirPath"],
      ["open_url", { url: "mailto:someone@example.com" }, "Failed to open browser"],
      ["Load_project", { dirPath: "/tmp" }, "Command Load_project not found"],
      ["plugin:window|set_title", { title: "x" }, "Command plugin:window|set_title not allowed by ACL"],
      ["plugin:nothing|here", {}, "Command plugin:nothing|here not allowed by ACL"],
      ["plugin:updater|download_and_install", {}, "没有可安装的更新，请先检查更新"],
    ];
    for (const [name, args, text] of rejected) assert.deepEqual(await invoke(driver, name, args), { thrown: text }, name);
  });

  test("calls queued during another call still run, one at a time and in order", async () => {
    const order = await driver.runAsync(async () => {
      const names = ["load_project", "nope1", "nope2", "read_provider_key"];
      const results = await Promise.allSettled(names.map((n) => window.__QUILLORA__.invoke(n, {})));
      return results.map((r) => (r.status === "fulfilled" ? `ok:${r.value}` : `err:${r.reason}`));
    });
    assert.deepEqual(order, [
      "err:invalid args `dirPath` for command `load_project`: command load_project missing required key dirPath",
      "err:Command nope1 not found",
      "err:Command nope2 not found",
      "ok:",
    ]);
  });

  test("a call made while the folder picker is open waits until the picker has answered", async () => {
    await driver.run(() => {
      window.__order = [];
      window.__QUILLORA__.invoke("select_directory", {}).then((v) => window.__order.push(`picker:${v}`));
      window.__QUILLORA__.invoke("nope", {}).catch((e) => window.__order.push(`second:${e}`));
    });
    const picker = await waitFor(() => findWindows("选择文件夹").find((w) => mapState(w.id) === "IsViewable"), {
      what: "the folder picker",
    });
    await sleep(500);
    assert.deepEqual(await driver.run(() => window.__order), []);
    requestClose(picker.id);
    const order = await waitFor(async () => {
      const o = await driver.run(() => window.__order);
      return o.length === 2 && o;
    }, { what: "both answers" });
    assert.deepEqual(order, ["picker:null", "second:Command nope not found"]);
  });

  test("only the application's own page can call: other origins are refused", async () => {
    const rejection = { thrown: "Calls are accepted only from the application's own page" };
    // A message without the page's secret, even from the page itself.
    assert.deepEqual(
      await driver.runAsync(() =>
        window.webkit.messageHandlers.invoke.postMessage(JSON.stringify({ name: "read_provider_key", args: {}, token: "" })),
      ),
      rejection,
    );

    // A frame of an opaque origin (sandboxed) reaches the handler but not the bridge.
    await driver.runAsync(
      () =>
        new Promise((resolve) => {
          const f = document.createElement("iframe");
          f.setAttribute("sandbox", "allow-scripts");
          f.srcdoc = "<p>sandboxed</p>";
          f.id = "sandboxed";
          f.onload = () => resolve(true);
          document.body.appendChild(f);
        }),
    );
    await driver.cmd("POST", "/frame", { id: { "element-6066-11e4-a52e-4f735466cecf": (await driver.cmd("POST", "/element", { using: "css selector", value: "#sandboxed" }))["element-6066-11e4-a52e-4f735466cecf"] } });
    const framed = await driver.runAsync(async () => ({
      origin: self.origin,
      bridge: typeof window.__QUILLORA__,
      call: await window.webkit.messageHandlers.invoke
        .postMessage(JSON.stringify({ token: "guess", name: "read_provider_key", args: {} }))
        .then((v) => ({ value: v }), (e) => ({ thrown: e instanceof Error ? e.message : e })),
    }));
    await driver.cmd("POST", "/frame", { id: null });
    assert.deepEqual(framed, { origin: "null", bridge: "undefined", call: rejection });

    // Pages of other origins never load, in a frame or in the window.
    const frameUrl = await driver.runAsync(
      (origin) =>
        new Promise((resolve) => {
          const f = document.createElement("iframe");
          f.src = `${origin}/`;
          document.body.appendChild(f);
          setTimeout(() => resolve(f.contentWindow.location.href), 1500);
        }),
      foreignOrigin,
    );
    assert.equal(frameUrl, "about:blank");
    await driver.run((origin) => {
      location.href = `${origin}/`;
    }, foreignOrigin);
    await sleep(1500);
    assert.equal(await driver.cmd("GET", "/url"), "app://main/index.html");
    assert.equal(await invoke(driver, "read_provider_key", {}), "");
  });

  test("downloads land in the Downloads folder without replacing a file; blank pop-ups open for printing", async () => {
    const downloads = join(process.env.HOME, "Downloads");
    const save = () =>
      driver.run(() => {
        const a = document.createElement("a");
        a.href = URL.createObjectURL(new Blob(["第一章\n"], { type: "text/plain" }));
        a.download = "导出.txt";
        document.body.appendChild(a);
        a.click();
        a.remove();
      });
    const saved = (name) => existsSync(join(downloads, name)) && readFileSync(join(downloads, name), "utf8") === "第一章\n";
    await save();
    await waitFor(() => saved("导出.txt"), { what: "the first download" });
    await save();
    await waitFor(() => saved("导出 (1).txt"), { what: "the second download" });
    assert.ok(saved("导出.txt"), "the first download is left as it was");

    // Pop-ups need a user gesture, as the export centre's print button gives.
    await driver.run(() => {
      const b = document.createElement("button");
      b.id = "print";
      b.textContent = "print";
      // Above whatever the page shows (its first-start dialog is modal).
      Object.assign(b.style, { position: "fixed", top: "0", left: "0", zIndex: "2147483647" });
      b.addEventListener("click", () => {
        const w = window.open("");
        if (!w) return (window.__popup = "blocked");
        w.document.write("<p id='p'>打印内容</p>");
        window.__popup = w.document.getElementById("p").textContent;
        w.close();
      });
      document.body.prepend(b);
    });
    const button = await driver.cmd("POST", "/element", { using: "css selector", value: "#print" });
    await driver.cmd("POST", `/element/${Object.values(button)[0]}/click`, {});
    const popup = await waitFor(() => driver.run(() => window.__popup), { what: "the pop-up" });
    await driver.run(() => document.getElementById("print").remove());
    assert.equal(popup, "打印内容");
  });

  test("closing the window hides it and the program keeps running", async () => {
    const [win] = findWindows("Quillora");
    requestClose(win.id);
    await waitFor(() => mapState(win.id) === "IsUnMapped", { what: "the window to hide" });
    assert.equal(await driver.run(() => document.visibilityState), "hidden");
    // The page and its state stay loaded; the bridge still answers.
    await driver.run(() => (window.__kept = 42));
    assert.deepEqual(await invoke(driver, "nope", {}), { thrown: "Command nope not found" });
  });

  test("a second launch exits 0 without a window and brings the main window back", async () => {
    const [win] = findWindows("Quillora");
    const offset = logSize();
    // The second launch needs no display: it only hands over.
    const env = { ...process.env };
    delete env.DISPLAY;
    const second = spawnSync(BIN, ["--from-test"], { timeout: 20000, encoding: "utf8", env, cwd: "/tmp" });
    assert.equal(second.status, 0, second.stderr);
    await waitFor(() => mapState(win.id) === "IsViewable", { what: "the window to come back" });
    assert.equal(findWindows("Quillora").length, 1);
    assert.equal(await driver.run(() => [document.visibilityState, window.__kept].join()), "visible,42");
    const lines = logSince(offset)
      .split("\n")
      .filter(Boolean)
      .map((l) => l.replace(/^\[\d+\] /, ""));
    assert.deepEqual(lines, [
      "=== Application starting ===",
      "single-instance: secondary instance launch triggered, focusing main window",
    ]);
  });
});

describe("local storage", () => {
  test("persists across runs in a data folder named after the identifier", async () => {
    const first = await Driver.start();
    try {
      await first.newSession(BIN);
      await first.run(() => localStorage.setItem("scrivetaidwel.e2e", "kept"));
    } finally {
      await first.stop();
    }
    const dataHome = process.env.XDG_DATA_HOME || join(homedir(), ".local/share");
    await waitFor(() => existsSync(join(dataHome, IDENTIFIER)), { what: "the data folder" });

    const second = await Driver.start();
    try {
      await second.newSessionOnceFree(BIN);
      assert.equal(await second.run(() => localStorage.getItem("scrivetaidwel.e2e")), "kept");
    } finally {
      await second.stop();
    }
    assert.ok(readdirSync(join(dataHome, IDENTIFIER)).length > 0);
  });
});

describe("restart", () => {
  test("the restarted program becomes the primary instance, not a hand-over to the dying one", async () => {
    const driver = await Driver.start();
    let pid;
    try {
      await driver.newSession(BIN);
      pid = driver.programPid(); // the restarted program keeps the process
      const offset = logSize();
      // The program replaces itself while answering, so the driver's call may fail.
      await driver.runAsync(() => window.__QUILLORA__.invoke("plugin:process|restart", {})).catch(() => {});
      const lines = () =>
        logSince(offset)
          .split("\n")
          .filter(Boolean)
          .map((l) => l.replace(/^\[\d+\] /, ""));
      await waitFor(() => lines().includes("setup: complete"), { what: "the restarted program's setup" });
      assert.deepEqual(lines(), [
        "=== Application starting ===",
        "setup: begin",
        "setup: creating tray icon",
        "setup: tray icon OK",
        "setup: complete",
      ]);
      const second = spawnSync(BIN, [], { timeout: 20000, encoding: "utf8" });
      assert.equal(second.status, 0, second.stderr);
      assert.equal(lines().at(-1), "single-instance: secondary instance launch triggered, focusing main window");
    } finally {
      if (pid) process.kill(pid);
      driver.child.kill();
    }
  });
});
