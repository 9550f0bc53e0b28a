import { describe, expect, it } from "vitest";
import { detectMention, matchingEntities } from "./mention";
import type { StoryEntity } from "../model/records";

describe("mention trigger before the cursor", () => {
  it.each([
    ["他看见@林", { trigger: "@", query: "林" }],
    ["@", { trigger: "@", query: "" }],
    ["见[[旧宅", { trigger: "[[", query: "旧宅" }],
    ["a [[x] ", null],
    ["@林 ", null],
    ["@林\n", null],
    ["[x", null],
    ["a@b@c", { trigger: "@", query: "c" }],
    ["没有触发", null],
  ] as [string, unknown][])("%s", (text, expected) => {
    expect(detectMention(text)).toEqual(expected);
  });
});

describe("entities answering a query", () => {
  const entity = (name: string, aliases: string[]): StoryEntity => ({
    id: name, type: "character", name, aliases, description: "", fields: {}, projectId: "p", createdAt: "", updatedAt: "",
  });
  const list = [entity("林照", ["林先生"]), entity("Shen Wen", ["Mr Shen"]), entity("旧宅", [])];
  it.each([
    ["", ["林照", "Shen Wen", "旧宅"]],
    ["先生", ["林照"]],
    ["mr", ["Shen Wen"]],
    ["SHEN", ["Shen Wen"]],
    ["无", []],
  ] as [string, string[]][])("%s", (query, names) => {
    expect(matchingEntities(list, query).map((e) => e.name)).toEqual(names);
  });
});
