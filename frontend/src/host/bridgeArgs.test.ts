// Arguments that cannot cross the bridge are refused by the page's invoke at
// once, before the shell sees them; a long book's whole save still crosses.
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import { MAX_ARG_DEPTH, MAX_ARG_UNITS } from "./bridgeArgs";
import { invoke } from "./shellBinding";

// The fake shell never answers, as the real one did not for these values.
let shell: Mock<(name: string, args: Record<string, string>) => Promise<unknown>>;
beforeEach(() => {
  shell = vi.fn(() => new Promise<unknown>(() => {}));
  window.__QUILLORA__ = { invoke: shell };
});
afterEach(() => {
  delete window.__QUILLORA__;
});

/** How a call ended within a second: its value, its error, or still pending. */
function outcome(call: Promise<unknown>): Promise<unknown> {
  const pending = new Promise((resolve) => setTimeout(() => resolve("pending"), 1000));
  return Promise.race([call.then((value) => ({ value }), (error: unknown) => ({ error })), pending]);
}

const nested = (depth: number): unknown => {
  let value: unknown = "底";
  for (let i = 0; i < depth; i++) value = [value];
  return value;
};

const cyclic = () => {
  const state: Record<string, unknown> = { title: "雾港" };
  state.self = state;
  return state;
};

describe("arguments that cannot cross the bridge", () => {
  it.each<[string, Record<string, unknown>, string]>([
    ["a function", { onDone: () => 1 }, "命令参数无法传给后端：含有函数"],
    ["a function inside an array", { list: ["a", () => 1] }, "命令参数无法传给后端：含有函数"],
    ["a Symbol", { tag: Symbol("x") }, "命令参数无法传给后端：含有 Symbol"],
    ["a BigInt", { size: 10n }, "命令参数无法传给后端：含有 BigInt"],
    ["a cycle", { state: cyclic() }, "命令参数无法传给后端：含有循环引用"],
    ["an array 100,000 deep", { deep: nested(100_000) }, `命令参数无法传给后端：嵌套超过 ${MAX_ARG_DEPTH} 层`],
    ["nesting one past the bound", { deep: nested(MAX_ARG_DEPTH) }, `命令参数无法传给后端：嵌套超过 ${MAX_ARG_DEPTH} 层`],
    ["one text over the size bound", { stateJson: "x".repeat(MAX_ARG_UNITS + 1) }, `命令参数无法传给后端：超过 ${MAX_ARG_UNITS} 个字符的上限`],
    [
      "texts that together pass the size bound",
      { a: "x".repeat(MAX_ARG_UNITS / 2), b: ["x".repeat(MAX_ARG_UNITS / 2 + 1)] },
      `命令参数无法传给后端：超过 ${MAX_ARG_UNITS} 个字符的上限`,
    ],
  ])("%s: the call rejects at once and the shell is not called", async (_name, args, error) => {
    expect(await outcome(invoke("save_project", args))).toEqual({ error });
    expect(shell).not.toHaveBeenCalled();
  });

  it("passes a whole save of the 3-million-character book with its snapshots, nesting up to the bound and shared members", async () => {
    shell.mockResolvedValue(null);
    // The generated book's state text: 10,199,941 UTF-16 units, 28.6 MB as UTF-8.
    const save = { dirPath: "/书/雾港", stateJson: "字".repeat(10_199_941) };
    expect(await outcome(invoke("save_project", save))).toEqual({ value: null });
    const shared = { a: 1 };
    const plugin = { timeout: 30_000, deep: nested(MAX_ARG_DEPTH - 1), twice: [shared, shared], nothing: null, ok: true };
    expect(await outcome(invoke("plugin:updater|check", plugin))).toEqual({ value: null });
    expect(shell.mock.calls.map(([name]) => name)).toEqual(["save_project", "plugin:updater|check"]);
  });
});
