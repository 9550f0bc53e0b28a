import { describe, expect, it } from "vitest";
import { cardText, readMetadata, withCard } from "./timelineCards";

describe("reading metadata", () => {
  it.each([
    ["", {}],
    ["not json", {}],
    ["null", {}],
    ["42", {}],
    ['"text"', {}],
    ["[1,2]", {}],
    ['{"time":"清晨"}', { time: "清晨" }],
  ])("%j reads as %j", (text, expected) => {
    expect(readMetadata(text)).toEqual(expected);
  });
});

describe("card text", () => {
  it.each([
    [undefined, ""],
    ["{}", ""],
    ['{"timelineCards":null}', ""],
    ['{"timelineCards":["a"]}', ""],
    ['{"timelineCards":{"other":"x"}}', ""],
    ['{"timelineCards":{"t1":{"nested":true}}}', ""],
    ['{"timelineCards":{"t1":7}}', ""],
    ['{"timelineCards":{"t1":"第一行\\n第二行"}}', "第一行\n第二行"],
  ])("of %j is %j", (metadataJson, expected) => {
    expect(cardText(metadataJson, "t1")).toBe(expected);
  });
});

describe("saving a card", () => {
  it.each([
    // Broken or non-object metadata is replaced by an object holding only the card.
    ["broken{", { timelineCards: { t1: "卡片" } }],
    ["[]", { timelineCards: { t1: "卡片" } }],
    ["null", { timelineCards: { t1: "卡片" } }],
    // Cards that are not an object are started afresh; other keys stay.
    ['{"time":"夜","timelineCards":["x"]}', { time: "夜", timelineCards: { t1: "卡片" } }],
    // Every other key, and the cards of other threads, are kept.
    [
      '{"povCharacter":"c1","location":"l1","time":"三日后","conflict":"争执","timelineCards":{"t2":"旧卡","t1":"旧"}}',
      { povCharacter: "c1", location: "l1", time: "三日后", conflict: "争执", timelineCards: { t2: "旧卡", t1: "卡片" } },
    ],
  ])("into %j", (before, expected) => {
    const saved = withCard(before, "t1", "卡片");
    expect(JSON.parse(saved)).toEqual(expected);
    expect(saved).toBe(JSON.stringify(JSON.parse(saved)));
  });

  it("keeps an empty card as an empty text and the text exactly as typed", () => {
    expect(withCard('{"timelineCards":{"t1":"旧"}}', "t1", "")).toBe('{"timelineCards":{"t1":""}}');
    expect(cardText(withCard("{}", "t1", "  两端空格\n "), "t1")).toBe("  两端空格\n ");
  });
});
