import { describe, expect, it } from "vitest";
import { entityAliases, entityFields, fieldText, joinAliases, shownEntity, splitAliases } from "./entityFields";
import type { StoryEntity } from "./records";

const stored = (fields: unknown, aliases: unknown = []) => ({ fields, aliases }) as unknown as StoryEntity;

describe("reading stored aliases and fields of any kind", () => {
  // [stored value, aliases read]
  const aliases: [unknown, string[]][] = [
    [["林动", "小林"], ["林动", "小林"]],
    [null, []],
    ["林动", []],
    [42, []],
    [undefined, []],
    [["林动", 3, null, { x: 1 }], ["林动"]],
  ];
  it.each(aliases)("aliases %j read as %j", (value, expected) => {
    expect(entityAliases(stored({}, value))).toEqual(expected);
  });

  // [stored fields, key, text read]
  const fields: [unknown, string, string][] = [
    [{ role: "主角" }, "role", "主角"],
    [{ role: "主角" }, "age", ""],
    [null, "role", ""],
    ["role", "role", ""],
    [7, "role", ""],
    [["主角"], "0", ""],
    [{ age: 18 }, "age", ""],
    [{ age: null }, "age", ""],
    [{}, "toString", ""],
  ];
  it.each(fields)("fields %j, key %s read as %j", (value, key, expected) => {
    expect(fieldText(stored(value), key)).toBe(expected);
  });

  it("a plain object of fields is kept whole", () => {
    expect(entityFields(stored({ role: "主角", age: 3 }))).toEqual({ role: "主角", age: 3 });
  });
});

describe("splitAliases", () => {
  // [typed text, aliases]
  const cases: [string, string[]][] = [
    ["林动、小林", ["林动", "小林"]],
    [" 林动 , 小林，阿林 ", ["林动", "小林", "阿林"]],
    ["、,，", []],
    ["", []],
    ["林动、、 、小林", ["林动", "小林"]],
    ["Lin Dong", ["Lin Dong"]],
  ];
  it.each(cases)("%j", (text, expected) => {
    expect(splitAliases(text)).toEqual(expected);
    expect(splitAliases(joinAliases(expected))).toEqual(expected);
  });
});

describe("shownEntity", () => {
  const list = [{ id: "a" }, { id: "b" }] as StoryEntity[];
  it.each([
    ["b", "b"],
    ["gone", "a"],
    [null, "a"],
  ])("id %s shows %s", (id, shown) => {
    expect(shownEntity(list, id)?.id).toBe(shown);
  });
  it("an empty list shows none", () => {
    expect(shownEntity([], "a")).toBeUndefined();
  });
});
