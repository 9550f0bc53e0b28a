import { describe, expect, it } from "vitest";
import type { BinderItem } from "../../model/records";
import { moveCard, progressPercent } from "./boardOrder";

const cards = (...ids: string[]) => ids.map((id) => ({ id }) as BinderItem);
const ids = (order: readonly BinderItem[]) => order.map((item) => item.id).join("");

describe("moveCard", () => {
  it.each([
    // dragged, hovered, order after: the hovered card's index before the removal
    ["a", "c", "bcad"],
    ["a", "d", "bcda"],
    ["d", "a", "dabc"],
    ["c", "b", "acbd"],
    ["b", "c", "acbd"],
  ])("dragging %s over %s gives %s", (dragged, over, expected) => {
    expect(ids(moveCard(cards("a", "b", "c", "d"), dragged, over))).toBe(expected);
  });

  it.each([
    ["a", "a"],
    ["x", "b"],
    ["a", "x"],
  ])("dragging %s over %s keeps the very same order", (dragged, over) => {
    const order = cards("a", "b", "c");
    expect(moveCard(order, dragged, over)).toBe(order);
  });

  it("hovering back and forth over neighbours swaps them each time without losing a card", () => {
    let order: readonly BinderItem[] = cards("a", "b", "c", "d");
    order = moveCard(order, "b", "c");
    order = moveCard(order, "b", "a");
    order = moveCard(order, "b", "d");
    expect(ids(order)).toBe("acdb");
  });
});

describe("progressPercent", () => {
  it.each([
    [0, 3000, 0],
    [1500, 3000, 50],
    [4500, 3000, 100],
    [120, 0, 0],
    [120, Number.NaN, 0],
    [120, -5, 0],
  ])("%d words of %d is %d percent", (words, target, expected) => {
    expect(progressPercent(words, target)).toBe(expected);
  });
});
