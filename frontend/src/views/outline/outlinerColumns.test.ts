import { describe, expect, it } from "vitest";
import { OUTLINER_COLUMNS, shownColumns, toggleColumn, visibleColumnsFrom } from "./outlinerColumns";

const ALL = OUTLINER_COLUMNS.map((c) => c.key);

describe("visible columns", () => {
  it.each([
    [null, ALL],
    ["not json", ALL],
    ['{"title":true}', ALL],
    ['"title"', ALL],
    ["[]", ["title"]],
    ['["status","title"]', ["status", "title"]],
    ['["status",3,null,"synopsis"]', ["title", "status", "synopsis"]],
  ])("stored %j reads as %j", (text, expected) => {
    expect(visibleColumnsFrom(text)).toEqual(expected);
  });

  it.each([
    [["title", "status"], "status", ["title"]],
    [["title"], "synopsis", ["title", "synopsis"]],
    [["title", "synopsis"], "status", ["title", "synopsis", "status"]],
    [["title", "status"], "title", ["title", "status"]],
  ])("toggling %j with %s gives %j", (visible, key, expected) => {
    expect(toggleColumn(visible, key)).toEqual(expected);
  });

  it("shows the columns in table order whatever the stored order", () => {
    expect(shownColumns(["synopsis", "location", "title", "bogus"]).map((c) => c.key)).toEqual([
      "title",
      "location",
      "synopsis",
    ]);
  });
});
