import { describe, expect, it } from "vitest";
import {
  ancestorsOf,
  binderDepth,
  buildBinderTree,
  countDescendants,
  expandPathTo,
  placeContextMenu,
  rowIndent,
  visibleRows,
} from "./binderTree";
import { binderItem as item } from "./binderFixtures";
import type { BinderItem } from "./records";

const ids = (items: BinderItem[]) => items.map((i) => i.id);

/** A chain i1 > i2 > ... > in. */
const chain = (n: number) => Array.from({ length: n }, (_, k) => item(`i${k + 1}`, "volume", k ? `i${k}` : null));

describe("buildBinderTree", () => {
  it.each<[string, BinderItem[], string[]]>([
    [
      "siblings by type rank, whatever their sort order",
      [item("n", "note", null, 0), item("c", "chapter", null, 0), item("u", "scene", null, 0), item("v", "volume", null, 9)],
      ["v", "u", "c", "n"],
    ],
    [
      "equal sort orders keep list order; children follow their parent at once",
      [
        item("c2", "chapter", "u", 1),
        item("v", "volume", null, 1),
        item("c1", "chapter", "u", 1),
        item("u", "scene", "v", 1),
        item("v0", "volume", null, 0),
      ],
      ["v0", "v", "u", "c2", "c1"],
    ],
    [
      "unknown types go after notes, in list order",
      [item("x", "mystery", null, 0), item("n", "note", null, 5), item("y", "other", null, 0)],
      ["n", "x", "y"],
    ],
    [
      "items with a missing parent and a parent cycle come last, in list order",
      [
        item("orphan", "chapter", "gone", 1),
        item("a", "scene", "b", 1),
        item("v", "volume", null, 1),
        item("b", "scene", "a", 1),
        item("c", "chapter", "v", 1),
      ],
      ["v", "c", "orphan", "a", "b"],
    ],
    ["an item that is its own parent still shows", [item("self", "volume", "self")], ["self"]],
  ])("%s", (_name, items, expected) => {
    expect(ids(buildBinderTree(items))).toEqual(expected);
  });

  it("lists a deep chain without exhausting the stack", () => {
    const deep = chain(20000);
    expect(buildBinderTree([...deep].reverse())).toHaveLength(20000);
  });
});

describe("depth, descendants and ancestors", () => {
  const eleven = chain(12);
  it.each([
    ["a root", "i1", 0],
    ["the tenth of a chain", "i10", 9],
    ["the eleventh is capped at 10", "i11", 10],
    ["deeper ones too", "i12", 10],
  ])("depth of %s", (_name, id, depth) => {
    expect(binderDepth(eleven.find((i) => i.id === id)!, eleven)).toBe(depth);
  });

  it("indents the eleventh item of a chain by 86 pixels", () => {
    expect(rowIndent(binderDepth(eleven[10], eleven))).toBe(86);
  });

  const cyclic = [item("a", "scene", "b"), item("b", "scene", "a"), item("o", "chapter", "gone"), item("k", "chapter", "o")];
  it("stops at cycles and missing parents", () => {
    expect(binderDepth(cyclic[0], cyclic)).toBe(2);
    expect(binderDepth(cyclic[3], cyclic)).toBe(1);
    expect(ancestorsOf(cyclic[0], cyclic)).toEqual(["b", "a"]);
    expect(ancestorsOf(cyclic[3], cyclic)).toEqual(["o", "gone"]);
    expect(countDescendants("a", cyclic)).toBe(1);
    expect(countDescendants("o", cyclic)).toBe(1);
  });

  it("counts every descendant, whatever the list order", () => {
    const tree = [item("c", "chapter", "u"), item("u", "scene", "v"), item("v", "volume", null), item("u2", "scene", "v")];
    expect(countDescendants("v", tree)).toBe(3);
    expect(countDescendants("c", tree)).toBe(0);
  });
});

describe("visible rows and collapse", () => {
  const binder = [item("v", "volume", null), item("u", "scene", "v"), item("c", "chapter", "u"), item("n", "note", null, 2)];

  it("hides rows under a collapsed ancestor", () => {
    expect(ids(visibleRows(binder, binder, new Set(["v"])))).toEqual(["v", "n"]);
    expect(ids(visibleRows(binder, binder, new Set(["u"])))).toEqual(["v", "u", "n"]);
  });

  it("shows every filtered row while the search filters, collapsed or not", () => {
    const filtered = [binder[1], binder[2]];
    expect(ids(visibleRows(filtered, binder, new Set(["v", "u"])))).toEqual(["u", "c"]);
  });

  it("expands the ancestors of the selection and keeps the set when nothing changes", () => {
    const collapsed = new Set(["v", "u", "n"]);
    expect([...expandPathTo("c", binder, collapsed)]).toEqual(["n"]);
    expect(expandPathTo("n", binder, collapsed)).toBe(collapsed);
    expect(expandPathTo("missing", binder, collapsed)).toBe(collapsed);
  });
});

describe("context menu placement", () => {
  it.each([
    ["inside the window", 100, 100, 1280, 820, { left: 100, top: 100 }],
    ["600 high, asked at y 500", 100, 500, 1280, 600, { left: 100, top: 152 }],
    ["near the right edge", 1200, 10, 1280, 820, { left: 1022, top: 10 }],
    ["above and left of the window", -50, -5, 1280, 820, { left: 10, top: 10 }],
    ["a window smaller than the menu", 100, 100, 200, 300, { left: 10, top: 10 }],
  ])("%s", (_name, x, y, w, h, expected) => {
    expect(placeContextMenu(x, y, w, h)).toEqual(expected);
  });
});
