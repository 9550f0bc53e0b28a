import { describe, expect, it } from "vitest";
import { rowOffsets, rowWindow } from "./rowWindow";

describe("rowWindow", () => {
  // A group header of 38 px, then rows of 48 px.
  const offsets = rowOffsets([38, ...Array.from({ length: 99 }, () => 48)]);

  it.each([
    // top, view height, margin -> start, end
    [0, 480, 0, 0, 11],
    [0, 480, 5, 0, 16],
    [38 + 48 * 50, 480, 0, 51, 61],
    [38 + 48 * 50 + 10, 480, 2, 49, 64],
    [38 + 48 * 98, 480, 3, 96, 100],
    [100_000, 480, 3, 96, 100],
    [-50, 480, 0, 0, 10],
  ])("top %d, view %d, margin %d renders rows %d to %d", (top, height, margin, start, end) => {
    const window = rowWindow(offsets, top, height, margin);
    expect([window.start, window.end]).toEqual([start, end]);
    // The room left out above and below plus the rendered rows is the whole table.
    expect(window.before + (offsets[end] - offsets[start]) + window.after).toBe(offsets[100]);
  });

  it("renders nothing for an empty table", () => {
    expect(rowWindow(rowOffsets([]), 0, 480, 5)).toEqual({ start: 0, end: 0, before: 0, after: 0 });
  });
});
