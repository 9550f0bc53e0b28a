import { describe, expect, it } from "vitest";
import { DIFF_CELL_BUDGET, diffTokens } from "./diff";
import type { DiffRun } from "./records";

const side = (runs: DiffRun[], skip: DiffRun["type"]) =>
  runs
    .filter((run) => run.type !== skip)
    .map((run) => run.text)
    .join("");

/** Every diff must rebuild both texts and never leave two neighbouring runs of one type. */
function expectWellFormed(a: string, b: string, runs: DiffRun[]) {
  expect(side(runs, "insert")).toBe(a);
  expect(side(runs, "delete")).toBe(b);
  runs.forEach((run, k) => {
    expect(run.text).not.toBe("");
    if (k > 0) expect(run.type).not.toBe(runs[k - 1].type);
  });
}

const changed = (runs: DiffRun[]) =>
  runs.filter((run) => run.type !== "equal").reduce((n, run) => n + run.text.length, 0);

describe("diffTokens", () => {
  it.each<[string, string, DiffRun[]]>([
    ["", "", []],
    ["雨夜来信", "雨夜来信", [{ type: "equal", text: "雨夜来信" }]],
    ["", "新写的", [{ type: "insert", text: "新写的" }]],
    ["旧的", "", [{ type: "delete", text: "旧的" }]],
    [
      "a",
      "b",
      [
        { type: "delete", text: "a" },
        { type: "insert", text: "b" },
      ],
    ],
    [
      "林照推门",
      "沈闻推门",
      [
        { type: "delete", text: "林照" },
        { type: "insert", text: "沈闻" },
        { type: "equal", text: "推门" },
      ],
    ],
    [
      "abcde",
      "axcye",
      [
        { type: "equal", text: "a" },
        { type: "delete", text: "b" },
        { type: "insert", text: "x" },
        { type: "equal", text: "c" },
        { type: "delete", text: "d" },
        { type: "insert", text: "y" },
        { type: "equal", text: "e" },
      ],
    ],
    [
      "他说：好。",
      "他轻声说：好吧。",
      [
        { type: "equal", text: "他" },
        { type: "insert", text: "轻声" },
        { type: "equal", text: "说：好" },
        { type: "insert", text: "吧" },
        { type: "equal", text: "。" },
      ],
    ],
  ])("%j -> %j", (a, b, expected) => {
    const runs = diffTokens(a, b);
    expect(runs).toEqual(expected);
    expectWellFormed(a, b, runs);
  });

  it("keeps a character outside the basic plane whole", () => {
    const runs = diffTokens("a😀b", "a😁b");
    expect(runs).toEqual([
      { type: "equal", text: "a" },
      { type: "delete", text: "😀" },
      { type: "insert", text: "😁" },
      { type: "equal", text: "b" },
    ]);
  });

  // Chapter-sized texts: the plain table would need 20,000 x 20,000 cells
  // (1.6 GB); these must stay within the cell budget and finish quickly.
  const sentence = (k: number) => `第${k}句，林照在雨夜里推开旧宅的门，灯下坐着沈闻。`;
  const chapter = (count: number, edit: (k: number, s: string) => string = (_k, s) => s) =>
    Array.from({ length: count }, (_, k) => edit(k, sentence(k)) + (k % 7 === 6 ? "\n\n" : "")).join("");

  function timed(a: string, b: string) {
    const before = process.memoryUsage().rss;
    const start = performance.now();
    const runs = diffTokens(a, b);
    return { runs, ms: performance.now() - start, grownMb: (process.memoryUsage().rss - before) / 2 ** 20 };
  }

  it("diffs 20,000-character chapters edited at both ends by characters", () => {
    const a = chapter(800).slice(0, 20_000);
    const b = "序：" + a.slice(0, 500) + "改" + a.slice(501, 19_500) + "补" + a.slice(19_500);
    expect(a.length).toBe(20_000);
    expect(a.length * b.length).toBeGreaterThan(DIFF_CELL_BUDGET);
    const { runs, ms, grownMb } = timed(a, b);
    expectWellFormed(a, b, runs);
    expect(changed(runs)).toBe(5); // "序：", "改" for one deleted character, "补"
    expect(ms).toBeLessThan(3000);
    expect(grownMb).toBeLessThan(300);
  });

  it("diffs 20,000-character chapters with edits all through them", () => {
    const a = chapter(800).slice(0, 20_000);
    const b = chapter(800, (k, s) => (k % 40 === 3 ? s.replace("雨夜", "雪夜") : s)).slice(0, 20_000);
    const { runs, ms, grownMb } = timed(a, b);
    expectWellFormed(a, b, runs);
    expect(changed(runs)).toBeLessThan(200); // 20 edited sentences, refined to single characters
    expect(ms).toBeLessThan(3000);
    expect(grownMb).toBeLessThan(300);
  });

  it("falls back to replacing the whole middle when no sentence or line matches", () => {
    const a = "甲".repeat(20_000);
    const b = "乙".repeat(20_000);
    const { runs, ms } = timed(a, b);
    expect(runs).toEqual([
      { type: "delete", text: a },
      { type: "insert", text: b },
    ]);
    expect(ms).toBeLessThan(3000);
  });
});
