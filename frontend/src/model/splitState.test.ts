import { describe, expect, it } from "vitest";
import { demoProject } from "./projects";
import { firstEntityId, firstWritableItem } from "./workspaceModel";
import { expandedRatio, followSelection, initialSplitState, keepPanesValid, placeSelectedItem, swapPanes } from "./splitState";
import type { PaneSide, SplitState } from "./splitState";

function split(active: PaneSide, leftLocked: boolean, rightLocked: boolean): SplitState {
  const s = initialSplitState(true, 50);
  return {
    ...s,
    activePane: active,
    left: { ...s.left, itemId: "chapter-1", locked: leftLocked },
    right: { ...s.right, type: "outline", itemId: "note-1", locked: rightLocked },
  };
}

describe("placing a selected binder item", () => {
  it.each([
    { active: "left", left: false, right: false, shownIn: "left", activeAfter: "left" },
    { active: "left", left: true, right: false, shownIn: "right", activeAfter: "right" },
    { active: "left", left: true, right: true, shownIn: "left", activeAfter: "left" },
    { active: "right", left: false, right: false, shownIn: "right", activeAfter: "right" },
    { active: "right", left: false, right: true, shownIn: "left", activeAfter: "left" },
    { active: "right", left: true, right: true, shownIn: "right", activeAfter: "right" },
  ] as const)("active $active, locks $left/$right -> $shownIn", ({ active, left, right, shownIn, activeAfter }) => {
    const next = placeSelectedItem(split(active, left, right), "chapter-2");
    expect(next[shownIn].itemId).toBe("chapter-2");
    expect(next[shownIn].type).toBe("document");
    expect(next.activePane).toBe(activeAfter);
  });

  it("without split screen the left pane shows it", () => {
    const next = placeSelectedItem(initialSplitState(false, 50), "chapter-2");
    expect(next.left.itemId).toBe("chapter-2");
  });
});

describe("pane rules", () => {
  it("a locked active pane does not follow the selection; an unlocked one does", () => {
    const project = { ...demoProject, selectedItemId: "chapter-2" };
    expect(followSelection(split("left", true, false), project).left.itemId).toBe("chapter-1");
    expect(followSelection(split("left", false, false), project).left.itemId).toBe("chapter-2");
    expect(followSelection(split("left", false, false), { ...project, selectedItemId: "gone" }).left.itemId).toBe("chapter-1");
  });

  it("a pane showing a deleted item or entity moves to the first writable item or entity", () => {
    const s = split("left", false, false);
    const withGone = { ...s, left: { ...s.left, itemId: "deleted" }, right: { ...s.right, entityId: "gone" } };
    const next = keepPanesValid(withGone, demoProject, firstWritableItem, firstEntityId);
    expect(next.left.itemId).toBe("unit-1");
    expect(next.right.entityId).toBe("entity-linzhao");
    expect(next.right.itemId).toBe("note-1");
  });

  it("swapping exchanges everything and the active side", () => {
    const next = swapPanes(split("left", true, false));
    expect(next.left).toEqual(split("left", true, false).right);
    expect(next.right.locked).toBe(true);
    expect(next.activePane).toBe("right");
  });

  it.each([
    { side: "left", from: 50, to: 85 },
    { side: "left", from: 85, to: 50 },
    { side: "right", from: 50, to: 15 },
    { side: "right", from: 15, to: 50 },
  ] as const)("expanding the $side pane from $from gives $to", ({ side, from, to }) => {
    expect(expandedRatio(from, side)).toBe(to);
  });
});
