// A small WebDriver client for the real program: starts WebKitWebDriver,
// which launches the binary with its automation flag, and speaks plain
// HTTP JSON to it.
import { spawn } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { createServer } from "node:net";
import { setTimeout as sleep } from "node:timers/promises";

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export async function waitFor(check, { timeout = 30000, interval = 100, what = "condition" } = {}) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    last = await check();
    if (last) return last;
    await sleep(interval);
  }
  throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
}

export class Driver {
  constructor(port, child) {
    this.base = `http://127.0.0.1:${port}`;
    this.child = child;
    this.session = null;
  }

  // `env` is the environment of the driver and so of the program it starts.
  static async start({ env = process.env } = {}) {
    const port = await freePort();
    const child = spawn("WebKitWebDriver", [`--port=${port}`], { stdio: ["ignore", "ignore", "pipe"], env });
    let stderr = "";
    child.stderr.on("data", (d) => (stderr += d));
    const driver = new Driver(port, child);
    await waitFor(
      async () => {
        try {
          const r = await fetch(`${driver.base}/status`);
          return r.ok;
        } catch {
          return false;
        }
      },
      { what: `WebKitWebDriver to listen (${stderr})` },
    );
    return driver;
  }

  async request(method, path, body) {
    const r = await fetch(`${this.base}${path}`, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await r.json();
    if (!r.ok) {
      const err = new Error(`${method} ${path}: ${json.value?.error}: ${json.value?.message}`);
      err.webdriver = json.value;
      throw err;
    }
    return json.value;
  }

  async newSession(binary, args = ["--automation"]) {
    const value = await this.request("POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary, args } } },
    });
    this.session = value.sessionId;
    return value;
  }

  // A new session once the program of an earlier session has ended: until
  // then a new launch would hand over to it instead of opening a window.
  async newSessionOnceFree(binary) {
    await waitFor(
      async () => {
        try {
          await this.newSession(binary);
          return true;
        } catch {
          return false;
        }
      },
      { what: "a new program", timeout: 20000, interval: 500 },
    );
  }

  cmd(method, path, body) {
    return this.request(method, `/session/${this.session}${path}`, body);
  }

  // Runs `fn` (a function's source) in the page and returns its result.
  run(fn, ...args) {
    return this.cmd("POST", "/execute/sync", { script: `return (${fn}).apply(null, arguments);`, args });
  }

  // Runs an async function in the page and returns what its promise resolves to.
  runAsync(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve((${fn}).apply(null, Array.from(arguments).slice(0, -1))).then(done, (e) => done({ thrown: e instanceof Error ? e.message : e }));`;
    return this.cmd("POST", "/execute/async", { script, args });
  }

  // The process id of the program the driver started.
  programPid() {
    for (const task of readdirSync(`/proc/${this.child.pid}/task`)) {
      const kids = readFileSync(`/proc/${this.child.pid}/task/${task}/children`, "utf8").trim();
      if (kids) return Number(kids.split(/\s+/)[0]);
    }
    return null;
  }

  async deleteSession() {
    if (!this.session) return;
    try {
      await this.cmd("DELETE", "");
    } finally {
      this.session = null;
    }
  }

  async stop() {
    try {
      await this.deleteSession();
    } catch {
      // the program may already be gone
    }
    this.child.kill();
  }
}
