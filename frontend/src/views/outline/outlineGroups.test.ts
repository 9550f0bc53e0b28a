import { describe, expect, it } from "vitest";
import type { BinderItem, BinderType } from "../../model/records";
import { groupOutline, volumeOf, UNCATEGORIZED } from "./outlineGroups";

const item = (id: string, type: BinderType, parentId: string | null, sortOrder = 1) =>
  ({ id, type, parentId, sortOrder }) as BinderItem;

describe("volumeOf", () => {
  const binder = [
    item("v1", "volume", null),
    item("u1", "scene", "v1"),
    item("c1", "chapter", "u1"),
    item("direct", "chapter", "v1"),
    // a volume inside a unit of another volume: the nearest one wins
    item("u-inner", "scene", "v1"),
    item("v-inner", "volume", "u-inner"),
    item("c-inner", "chapter", "v-inner"),
    item("orphan", "chapter", "gone"),
    item("loop-a", "scene", "loop-b"),
    item("loop-b", "scene", "loop-a"),
    item("c-loop", "chapter", "loop-a"),
    item("self", "chapter", "self"),
    item("root", "chapter", null),
  ];
  const byId = new Map(binder.map((i) => [i.id, i]));
  it.each([
    ["c1", "v1"],
    ["u1", "v1"],
    ["v1", "v1"],
    ["direct", "v1"],
    ["c-inner", "v-inner"],
    ["orphan", null],
    ["c-loop", null],
    ["self", null],
    ["root", null],
    ["unknown", null],
  ])("%s belongs to %s", (id, expected) => {
    expect(volumeOf(id, byId)?.id ?? null).toBe(expected);
  });
});

describe("groupOutline", () => {
  it("lists volumes by sort order, empty ones too, and the items without a volume last", () => {
    const binder = [
      item("v2", "volume", null, 2),
      item("v1", "volume", null, 1),
      item("v-empty", "volume", null, 3),
      item("u2", "scene", "v2"),
      item("c2", "chapter", "u2"),
      item("c1", "chapter", "v1"),
      item("loose", "chapter", null),
    ];
    const board = [binder[4], binder[6], binder[3], binder[5]];
    const groups = groupOutline(binder, board);
    expect(groups.map((g) => [g.key, g.items.map((i) => i.id)])).toEqual([
      ["v1", ["c1"]],
      ["v2", ["c2", "u2"]],
      ["v-empty", []],
      [UNCATEGORIZED, ["loose"]],
    ]);
  });

  it("leaves out the group without a volume when every item has one, and keeps binder order for equal volume orders", () => {
    const binder = [item("vb", "volume", null, 1), item("va", "volume", null, 1), item("c", "chapter", "va")];
    expect(groupOutline(binder, [binder[2]]).map((g) => g.key)).toEqual(["vb", "va"]);
  });
});
