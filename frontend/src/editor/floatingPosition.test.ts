import { describe, expect, it } from "vitest";
import { bubblePosition, mentionMenuPosition, popoverPosition, type Bounds } from "./floatingPosition";

// The text's region at 1280 px with the binder (292 px) and the inspector
// (330 px) beside it, under the top bar and the sticky toolbar.
const region: Bounds = { left: 292, right: 950, top: 180, bottom: 820 };

describe("floating elements stay in the text's region", () => {
  // [what, caret, expected bubble]
  const cases: [string, { left: number; top: number; bottom: number }, { left: number; top: number; hidden: boolean }][] = [
    ["a selection in the middle: above the line", { left: 600, top: 400, bottom: 420 }, { left: 600, top: 348, hidden: false }],
    ["at the region's left edge: not over the binder", { left: 300, top: 400, bottom: 420 }, { left: 452, top: 348, hidden: false }],
    ["at the right edge: not over the inspector", { left: 940, top: 400, bottom: 420 }, { left: 790, top: 348, hidden: false }],
    ["just under the toolbar: under the line", { left: 600, top: 200, bottom: 220 }, { left: 600, top: 228, hidden: false }],
    ["scrolled above the region: hidden", { left: 600, top: 100, bottom: 120 }, { left: 600, top: 128, hidden: true }],
    ["scrolled below the region: hidden", { left: 600, top: 900, bottom: 920 }, { left: 600, top: 848, hidden: true }],
  ];
  it.each(cases)("%s", (_what, caret, expected) => {
    expect(bubblePosition(caret, region)).toEqual(expected);
  });

  it("the popover and the mention menu hide with their caret too", () => {
    const gone = { left: 600, top: 10, bottom: 30 };
    expect(popoverPosition(gone, region).hidden).toBe(true);
    expect(mentionMenuPosition(gone, region).hidden).toBe(true);
    expect(popoverPosition({ left: 300, top: 400, bottom: 420 }, region)).toEqual({ left: 442, top: 388, hidden: false });
  });
});
