import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { countKeys, inputSettled } from "./inputSettled";

// Keys the window hands over one at a time, `every` ms apart, from now on.
function keysArriving(count: number, every: number) {
  for (let i = 1; i <= count; i++)
    setTimeout(() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "a" })), i * every);
}

describe("waiting for the keys the window was given before quitting", () => {
  let keys: ReturnType<typeof countKeys>;
  beforeEach(() => {
    vi.useFakeTimers();
    keys = countKeys();
  });
  afterEach(() => {
    keys.stop();
    vi.useRealTimers();
  });

  // Resolves with the keys taken by then and when, in ms from the start.
  async function settle(given: number) {
    let result: { taken: number; at: number } | null = null;
    const start = performance.now();
    void inputSettled(given, keys.taken).then(() => (result = { taken: keys.taken(), at: performance.now() - start }));
    await vi.advanceTimersByTimeAsync(10000);
    return result!;
  }

  it.each([
    // A quiet machine: the keys come quickly.
    { what: "ten keys 20 ms apart", count: 10, every: 20, given: 10, taken: 10, from: 300, to: 400 },
    // A busy machine: the page takes a key every few hundred milliseconds,
    // longer in all than two seconds.
    { what: "ten keys 350 ms apart", count: 10, every: 350, given: 10, taken: 10, from: 3600, to: 3700 },
    // A window that said more keys than will ever come is not waited for long.
    { what: "three keys of five given", count: 3, every: 100, given: 5, taken: 3, from: 1800, to: 1900 },
    // Keys that keep coming are waited for only up to the limit.
    { what: "keys coming for six seconds", count: 20, every: 300, given: 20, taken: 13, from: 4000, to: 4100 },
  ])("$what", async ({ count, every, given, taken, from, to }) => {
    keysArriving(count, every);
    const result = await settle(given);
    expect(result.taken).toBe(taken);
    expect(result.at).toBeGreaterThanOrEqual(from);
    expect(result.at).toBeLessThan(to);
  });
});
