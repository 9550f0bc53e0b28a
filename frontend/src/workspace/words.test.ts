import { describe, expect, it } from "vitest";
import { countWords } from "./words";

describe("countWords", () => {
  it.each([
    ["", 0],
    ["雨夜 rainy night", 4],
    ["don't stop", 2],
    ["a well-known A4 sheet", 4],
    ["rock--roll", 2], // two hyphens do not join
    ["end-", 1],
    ["'quoted'", 1],
    ["，。！？「」", 0], // CJK punctuation
    ["１２３", 0], // full-width digits
    ["こんにちは 안녕", 0], // other scripts
    ["龥一", 2], // both ends of the range
    ["\u3400\ua000", 0], // just outside it
    ["第3章：林照说“OK”。", 7], // 第 3 章 林 照 说 OK,
  ])("%j counts %i", (text, expected) => {
    expect(countWords(text)).toBe(expected);
  });
});
