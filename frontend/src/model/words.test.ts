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
    ["a-'b x'-y", 4], // a joiner must be followed by a letter or digit
    ["-lead trail- 'x'", 3],
    ["2026-01-01", 1],
    ["café", 1], // é is not an ASCII letter: "caf" alone counts
    ["a\u3000b\u3000\u3000字", 3],
    ["😀a😀字", 2], // surrogate pairs never count
    ["ok\u2019d", 2], // a typographic apostrophe does not join
  ])("%j counts %i", (text, expected) => {
    expect(countWords(text)).toBe(expected);
  });
});
