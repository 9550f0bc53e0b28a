import { describe, expect, it } from "vitest";
import type { SceneMetadata, StoryEntity } from "../../model/records";
import { readSceneMetadata } from "../../model/workspaceModel";
import { entitiesOfType, isMissingRef, metadataText, parseWordTarget } from "./outlineValues";

describe("parseWordTarget", () => {
  it.each([
    ["3000", 3000],
    ["", 0],
    ["  ", 0],
    ["abc", 0],
    ["-500", 0],
    ["2999.9", 2999],
    ["1e3", 1000],
    ["1e400", Number.MAX_SAFE_INTEGER],
    ["9007199254740993", Number.MAX_SAFE_INTEGER],
  ])("%j stores %d", (text, expected) => {
    expect(parseWordTarget(text)).toBe(expected);
  });
});

describe("metadataText", () => {
  it.each([
    ['{"povCharacter":"ent-1"}', "ent-1"],
    ['{"povCharacter":{"name":"林照"}}', ""],
    ['{"povCharacter":7}', ""],
    ['{"povCharacter":null}', ""],
    ['{"povCharacter":["a"]}', ""],
    ["[1,2]", ""],
    ["null", ""],
    ["42", ""],
    ["not json", ""],
    ["", ""],
  ])("%s shows the POV as %j", (json, expected) => {
    expect(metadataText(readSceneMetadata(json), "povCharacter")).toBe(expected);
  });

  it("reads a key the object does not hold as empty", () => {
    expect(metadataText({ time: "清晨" } as SceneMetadata, "conflict")).toBe("");
  });
});

describe("entity choosers", () => {
  const entities = [
    { id: "a", type: "character" },
    { id: "p", type: "location" },
    { id: "b", type: "character" },
  ] as StoryEntity[];
  const characters = entitiesOfType(entities, "character");

  it("offer the entities of one type in list order", () => {
    expect(characters.map((e) => e.id)).toEqual(["a", "b"]);
  });

  it.each([
    ["", false],
    ["a", false],
    ["p", true],
    ["deleted", true],
  ])("a stored %j is missing: %s", (value, expected) => {
    expect(isMissingRef(value, characters)).toBe(expected);
  });
});
