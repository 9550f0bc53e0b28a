import { describe, expect, it } from "vitest";
import { binderItem as item, projectOf } from "./binderFixtures";
import { boardItems } from "./derived";
import { reorderItems } from "./projectEdits";
import type { BinderItem, ProjectState } from "./records";

/**
 * Two volumes with several units each, numbered within their parents as the
 * binder numbers them, listed in the order they were added rather than the
 * order they are read: 第一卷 (units A, B, C), 第二卷 (units D, E, the
 * empty E, then a chapter directly under the volume), a chapter at the root.
 */
function book(): ProjectState {
  return projectOf([
    item("V2", "volume", null, 2),
    item("D", "scene", "V2", 1),
    item("d1", "chapter", "D", 1),
    item("d2", "chapter", "D", 2),
    item("d3", "chapter", "D", 3),
    item("E", "scene", "V2", 2),
    item("v2x", "chapter", "V2", 1),
    item("loose", "chapter", null, 1),
    item("V1", "volume", null, 1),
    item("C", "scene", "V1", 3),
    item("c1", "chapter", "C", 1),
    item("B", "scene", "V1", 2),
    item("b2", "chapter", "B", 2),
    item("b1", "chapter", "B", 1),
    item("A", "scene", "V1", 1),
    item("a3", "chapter", "A", 3),
    item("a1", "chapter", "A", 1),
    item("a2", "chapter", "A", 2),
  ]);
}

const READING = ["A", "a1", "a2", "a3", "B", "b1", "b2", "C", "c1", "D", "d1", "d2", "d3", "E", "v2x", "loose"];
const ids = (items: readonly BinderItem[]) => items.map((i) => i.id);

describe("the board's items", () => {
  it("are the chapters and units in reading order, depth first through volumes and units", () => {
    expect(ids(boardItems(book()))).toEqual(READING);
  });
});

/** The board's order after dragging `moved` onto the place of `target` (or to the end). */
function dropBefore(p: ProjectState, moved: string, target: string | null): BinderItem[] {
  const order = boardItems(p).filter((i) => i.id !== moved);
  const at = target === null ? order.length : order.findIndex((i) => i.id === target);
  order.splice(at, 0, p.binder.find((i) => i.id === moved)!);
  return order;
}

/** Parent and number of every item the edit changed. */
function changed(before: ProjectState, after: ProjectState): Record<string, [string | null, number]> {
  const result: Record<string, [string | null, number]> = {};
  for (const item of after.binder) {
    const old = before.binder.find((i) => i.id === item.id)!;
    if (old !== item) result[item.id] = [item.parentId, item.sortOrder];
  }
  return result;
}

describe("a drag on the board", () => {
  it.each<[string, string, string | null, Record<string, [string | null, number]>]>([
    ["within a unit, one place up", "a3", "a2", { a3: ["A", 2], a2: ["A", 3] }],
    ["within a unit, to its end", "a1", "B", { a2: ["A", 1], a3: ["A", 2], a1: ["A", 3] }],
    ["across units, between two chapters", "a2", "d2", { a2: ["D", 2], d2: ["D", 3], d3: ["D", 4] }],
    ["across units, after the last chapter of a unit", "a1", "D", { a1: ["C", 2] }],
    ["right after a unit's card: its first chapter", "c1", "b1", { c1: ["B", 1], b1: ["B", 2], b2: ["B", 3] }],
    ["right after the card of an empty unit", "d3", "v2x", { d3: ["E", 1] }],
    ["above the first unit of the book", "b2", "A", { b2: ["A", 1], a1: ["A", 2], a2: ["A", 3], a3: ["A", 4] }],
    ["a unit within its volume", "C", "A", { C: ["V1", 1], A: ["V1", 2], B: ["V1", 3] }],
    ["a unit into the other volume, before a unit", "B", "E", { B: ["V2", 2], E: ["V2", 3] }],
    ["a unit dropped among another unit's chapters goes after that unit", "A", "d2", { A: ["V2", 2], E: ["V2", 3] }],
  ])("%s moves the item there and renumbers only its new siblings", (_what, moved, target, expected) => {
    const before = book();
    const after = reorderItems(before, dropBefore(before, moved, target), moved);
    expect(changed(before, after)).toEqual(expected);
    // A reorder does not stamp the items it renumbers.
    expect(after.binder.map((i) => i.updatedAt)).toEqual(before.binder.map((i) => i.updatedAt));
  });

  it("shows a moved chapter exactly where it was dropped", () => {
    const before = book();
    for (const [moved, target] of [["a2", "d2"], ["c1", "b1"], ["d3", "v2x"], ["a1", "D"], ["a3", "a1"]] as const) {
      const order = dropBefore(before, moved, target);
      expect(ids(boardItems(reorderItems(before, order, moved)))).toEqual(ids(order));
    }
  });

  it("moves a unit with its chapters", () => {
    const before = book();
    const after = reorderItems(before, dropBefore(before, "B", "E"), "B");
    expect(ids(boardItems(after))).toEqual(["A", "a1", "a2", "a3", "C", "c1", "D", "d1", "d2", "d3", "B", "b1", "b2", "E", "v2x", "loose"]);
  });

  it.each<[string, number[], string, string, number[]]>([
    ["keeps the numbers the siblings held, gaps included", [2, 5, 9], "z", "x", [5, 9, 2]],
    ["renumbers 1..n when numbers repeat", [1, 1, 4], "z", "x", [2, 3, 1]],
  ])("%s", (_what, numbers, moved, target, expected) => {
    const before = projectOf([
      item("u", "scene", null, 1),
      item("x", "chapter", "u", numbers[0]),
      item("y", "chapter", "u", numbers[1]),
      item("z", "chapter", "u", numbers[2]),
    ]);
    const after = reorderItems(before, dropBefore(before, moved, target), moved);
    expect(["x", "y", "z"].map((id) => after.binder.find((i) => i.id === id)!.sortOrder)).toEqual(expected);
  });

  it("changes nothing for a card dropped on its own place, an unknown card, or a card with no neighbour", () => {
    const before = book();
    expect(reorderItems(before, dropBefore(before, "b1", "b2"), "b1")).toBe(before);
    expect(reorderItems(before, dropBefore(before, "C", "c1"), "C")).toBe(before);
    expect(reorderItems(before, dropBefore(before, "a1", "a3"), "nobody")).toBe(before);
    const single = projectOf([item("only", "chapter", null, 1)]);
    expect(reorderItems(single, boardItems(single), "only")).toBe(single);
  });
});
