import { describe, expect, it } from "vitest";
import { noticePlacement, type Box } from "./noticePlacement";

const box = (left: number, top: number, right: number, bottom: number): Box => ({ left, top, right, bottom });

describe("a notice's place beside an open dialog", () => {
  // [what, dialog, window width, height, expected part of the style]
  const cases: [string, Box | null, number, number, Record<string, unknown>][] = [
    ["no dialog: its own corner", null, 1280, 820, {}],
    // The export centre: 950 x 85% of the window, centred.
    ["room below the export centre at 1280 x 820", box(165, 61.5, 1115, 758.5), 1280, 820, { bottom: 8, maxHeight: 45.5 }],
    ["no room below: the wider side", box(100, 20, 900, 810), 1280, 820, { right: 8, left: "auto", maxWidth: 364 }],
    ["no room below nor beside: above", box(100, 300, 1180, 815), 1280, 820, { top: 8, bottom: "auto", maxHeight: 284 }],
    ["no room anywhere: at the bottom", box(10, 10, 1270, 810), 1280, 820, { top: "auto", bottom: 8 }],
  ];
  it.each(cases)("%s", (_what, dialog, width, height, expected) => {
    expect(noticePlacement(dialog, width, height)).toMatchObject(expected);
  });

  it("never overlaps the dialog where it takes a side", () => {
    const dialog = box(100, 20, 900, 810);
    const style = noticePlacement(dialog, 1280, 820);
    const left = 1280 - Number(style.right) - Number(style.maxWidth);
    expect(left).toBeGreaterThanOrEqual(dialog.right);
  });
});
