// Any script of the page can reach the shell's binding itself, past the
// page's own wrappers. Whatever it passes, the call settles within a second
// with the reason, and the window keeps answering meanwhile.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { Driver, waitFor } from "./webdriver.mjs";

const BIN = process.env.QUILLORA_BIN;
const REFUSED = "命令参数无法传给后端：";
const NOT_A_CALL = "命令调用无法识别：只接受应用页面的绑定发出的调用";
const MAX_UNITS = 64 * 1024 * 1024;

// Runs in the page: makes each kind's call, and right after it a call that
// the shell answers at once (an unknown command); gives how each settled
// within a second, how long each took, and the longest pause of a page
// timer meanwhile.
async function callEach(kinds) {
  const ping = () => window.__QUILLORA__.invoke("ping", {});
  // Each kind builds its argument first, so the times below are those of
  // the calls alone.
  const bridge = window.__QUILLORA__;
  const raw = window.webkit.messageHandlers.invoke;
  const save = (args) => () => bridge.invoke("save_project", args);
  const make = {
    "a function": () => save({ dirPath: "/tmp", stateJson: () => 1 }),
    "a Symbol": () => save({ dirPath: Symbol("x") }),
    "a DOM node": () => save({ dirPath: document.body }),
    "a Proxy": () => save({ state: new Proxy({ a: "1" }, {}) }),
    "a Proxy of an array": () => save({ list: new Proxy(["a"], {}) }),
    "a throwing getter": () =>
      save({
        get dirPath() {
          throw new Error("getter");
        },
      }),
    "arrays nested 100,000 deep": () => {
      let deep = [];
      for (let i = 0; i < 100000; i++) deep = [deep];
      return save({ deep });
    },
    "a sparse array of length 2^31-1": () => {
      const sparse = [];
      sparse.length = 2 ** 31 - 1;
      return save({ sparse });
    },
    "a 100 MB string": () => {
      const text = "x".repeat(100_000_000);
      text.charCodeAt(50_000_000);  // made whole now, not inside the call
      return save({ dirPath: "/tmp", stateJson: text });
    },
    // Past the binding, straight to the handler.
    "a raw message of an object": () => () => raw.postMessage({ token: "guess", name: "read_provider_key", args: {} }),
  };
  let longestPause = 0;
  let last = performance.now();
  const timer = setInterval(() => {
    const now = performance.now();
    longestPause = Math.max(longestPause, now - last);
    last = now;
  }, 10);
  const settle = (start, call) => {
    const within = new Promise((resolve) => setTimeout(() => resolve({ outcome: "pending" }), 1000));
    const ended = Promise.resolve()
      .then(call)
      .then(
        (value) => ({ outcome: "resolved", value }),
        (error) => ({ outcome: "rejected", reason: error instanceof Error ? error.message : error }),
      );
    return Promise.race([ended, within]).then((r) => ({ ...r, ms: performance.now() - start }));
  };
  const results = {};
  await ping().catch(() => {});  // the first call of the page sets up the road
  for (const kind of kinds) {
    const fire = make[kind]();
    const start = performance.now();
    const call = settle(start, fire);
    const pingStart = performance.now();
    const answer = settle(pingStart, ping);
    results[kind] = { call: await call, ping: await answer };
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  clearInterval(timer);
  return { results, longestPause };
}

describe("the shell's own binding", () => {
  let driver;

  before(async () => {
    driver = await Driver.start();
    await driver.newSession(BIN);
    await waitFor(() => driver.run(() => typeof window.__QUILLORA__?.invoke === "function"), { what: "the binding" });
  });

  after(async () => {
    await driver?.stop();
  });

  test("refuses what is not plain JSON data, or too large, within a second while the window answers", async () => {
    const expected = {
      "a function": REFUSED + "含有函数",
      "a Symbol": REFUSED + "含有 Symbol",
      "a DOM node": REFUSED + "含有不是普通对象的值",
      "a Proxy": REFUSED + "含有无法复制的对象",
      "a Proxy of an array": REFUSED + "含有无法复制的对象",
      "a throwing getter": REFUSED + "含有取值函数",
      "arrays nested 100,000 deep": REFUSED + "嵌套超过 32 层",
      "a sparse array of length 2^31-1": REFUSED + "超过 1000000 个值的上限",
      "a 100 MB string": `${REFUSED}超过 ${MAX_UNITS} 个字符的上限`,
      "a raw message of an object": NOT_A_CALL,
    };
    const kinds = Object.keys(expected);
    const { results, longestPause } = await driver.runAsync(callEach, kinds);
    for (const kind of kinds) {
      const { call, ping } = results[kind];
      console.log(`${kind}: ${call.reason} in ${call.ms.toFixed(0)} ms, ping ${ping.ms.toFixed(0)} ms`);
      assert.equal(call.outcome, "rejected", `${kind}: ${JSON.stringify(call)}`);
      assert.equal(call.reason, expected[kind], kind);
      assert.ok(call.ms < 1000, `${kind} took ${call.ms} ms`);
      assert.deepEqual([ping.outcome, ping.reason], ["rejected", "Command ping not found"], kind);
      assert.ok(ping.ms < 100, `${kind}: the ping took ${ping.ms} ms`);
    }
    console.log(`longest pause of a page timer: ${longestPause.toFixed(0)} ms`);
    // The binding cannot be replaced, and still works afterwards.
    const after = await driver.runAsync(() => {
      try {
        window.__QUILLORA__ = null;
      } catch {}
      try {
        window.__QUILLORA__.invoke = null;
      } catch {}
      return window.__QUILLORA__.invoke("ping", {});
    });
    assert.deepEqual(after, { thrown: "Command ping not found" });
  });

  // WebKit itself copies a message from the page to the shell before the
  // handler sees it; the handler then refuses a text too long by its length
  // alone, without converting it.
  test("a 100 MB text posted past the binding is refused by its length", async () => {
    const { outcome, postMs, totalMs } = await driver.runAsync(async () => {
      const text = "x".repeat(100_000_000);
      text.charCodeAt(50_000_000);
      const start = performance.now();
      const call = window.webkit.messageHandlers.invoke.postMessage(text);
      const posted = performance.now();
      const outcome = await call.then(
        () => "resolved",
        (error) => (error instanceof Error ? error.message : error),
      );
      return { outcome, postMs: posted - start, totalMs: performance.now() - start };
    });
    console.log(`raw 100 MB text: posting took ${postMs.toFixed(0)} ms in the page, refused after ${totalMs.toFixed(0)} ms`);
    assert.equal(outcome, `${REFUSED}超过 ${MAX_UNITS} 个字符的上限`);
    assert.deepEqual(await driver.runAsync(() => window.__QUILLORA__.invoke("ping", {})), { thrown: "Command ping not found" });
  });
});
