import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { pacedRefresh } from "./pacedRefresh";

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame", "performance"] });
});
afterEach(() => {
  vi.useRealTimers();
});

/** Sends requests at the given times (ms) and returns the times the refresh ran, up to `until`. */
function run(requestsAt: number[], until: number) {
  const ran: number[] = [];
  const paced = pacedRefresh(() => ran.push(Math.round(performance.now())), 250);
  let now = 0;
  for (const at of requestsAt) {
    vi.advanceTimersByTime(at - now);
    now = at;
    paced.request();
  }
  vi.advanceTimersByTime(until - now);
  return { ran, paced };
}

it.each([
  { name: "one request: drawn on the next frame", requestsAt: [100], expected: (ran: number[]) => ran.length === 1 && ran[0] - 100 <= 20 },
  {
    name: "two far apart: each drawn on its next frame",
    requestsAt: [100, 900],
    expected: (ran: number[]) => ran.length === 2 && ran[1] - 900 <= 20,
  },
  {
    name: "a request every 10 ms for a second: a few redraws, none closer than 250 ms, the last after the last request",
    requestsAt: Array.from({ length: 100 }, (_, i) => 10 + i * 10),
    expected: (ran: number[]) =>
      ran.length >= 4 && ran.length <= 6 && ran.every((t, i) => i === 0 || t - ran[i - 1] >= 250) && ran[ran.length - 1] >= 1000,
  },
])("$name", ({ requestsAt, expected }) => {
  const { ran } = run(requestsAt, 3000);
  expect(expected(ran), JSON.stringify(ran)).toBe(true);
});

it("draws nothing once cancelled", () => {
  const ran: number[] = [];
  const paced = pacedRefresh(() => ran.push(1), 250);
  paced.request();
  vi.advanceTimersByTime(50);
  paced.request();
  paced.cancel();
  vi.advanceTimersByTime(1000);
  expect(ran).toEqual([1]);
});
