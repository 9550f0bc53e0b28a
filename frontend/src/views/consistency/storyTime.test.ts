import { describe, expect, it } from "vitest";
import { editDistance, hasCjk, parseStoryTime } from "./storyTime";

describe("parseStoryTime", () => {
  it.each<[string, number, number]>([
    ["第十天", 10, 3],
    ["第12天", 12, 3],
    ["第 3 天 清晨", 3, 1],
    ["第二十天", 1, 3],
    ["第五天上午", 5, 2],
    ["三天后的黄昏", 4, 5],
    ["三日后", 4, 3],
    ["第二天下午", 2, 4],
    ["第七天，第三天的深夜", 3, 6],
    ["第一天正午，后来到了下午", 1, 3],
    ["某个平常的日子", 1, 3],
  ])("%s gives day %i and time of day %i", (text, day, timeOfDay) => {
    expect(parseStoryTime(text)).toEqual({ day, timeOfDay, raw: text });
  });

  it("gives nothing for an empty text", () => {
    expect(parseStoryTime("")).toBeNull();
  });
});

describe("editDistance and hasCjk", () => {
  it.each<[string, string, number]>([
    ["林昭", "林昭", 0],
    ["林昭", "林照", 1],
    ["林昭", "林小昭", 1],
    ["kitten", "sitting", 3],
    ["", "雾城", 2],
  ])("%s to %s is %i", (a, b, distance) => {
    expect(editDistance(a, b)).toBe(distance);
    expect(editDistance(b, a)).toBe(distance);
  });

  it.each<[string, boolean]>([
    ["Lin", false],
    ["林", true],
    ["\u9fa6", false],
    ["ab\u4e00", true],
  ])("hasCjk(%s) is %s", (text, cjk) => {
    expect(hasCjk(text)).toBe(cjk);
  });
});
