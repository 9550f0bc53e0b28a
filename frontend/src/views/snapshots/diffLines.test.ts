import { describe, expect, it } from "vitest";
import { diffTokens } from "../../model/diff";
import type { DiffRun } from "../../model/records";
import { compareText, historyLines, paneLines, quickCompareRuns, splitDiffLines } from "./diffLines";

const eq = (text: string): DiffRun => ({ type: "equal", text });
const ins = (text: string): DiffRun => ({ type: "insert", text });
const del = (text: string): DiffRun => ({ type: "delete", text });

describe("splitDiffLines", () => {
  it.each<[string, DiffRun[], DiffRun[][]]>([
    ["no runs give one empty line", [], [[]]],
    ["a break inside one run gives two lines of one run each", [eq("甲\n乙")], [[eq("甲")], [eq("乙")]]],
    ["a trailing break adds no empty last line", [eq("甲\n")], [[eq("甲")]]],
    ["a lone break gives one empty line", [eq("\n")], [[]]],
    ["blank lines in the middle stay", [eq("甲\n\n乙")], [[eq("甲")], [], [eq("乙")]]],
    [
      "runs of several types share a line until a break",
      [eq("他"), del("走"), ins("跑"), eq("了\n然后"), ins("停下")],
      [[eq("他"), del("走"), ins("跑"), eq("了")], [eq("然后"), ins("停下")]],
    ],
    ["a break in an inserted run opens a line after it", [eq("甲"), ins("\n乙")], [[eq("甲")], [ins("乙")]]],
  ])("%s", (_name, runs, lines) => {
    expect(splitDiffLines(runs)).toEqual(lines);
  });
});

describe("compareText", () => {
  it.each<[string, string, string]>([
    ["paragraph and heading ends become breaks", "<h2>第一章</h2><p>甲</p><p>乙</p>", "第一章\n甲\n乙"],
    ["line-break tags become breaks", "甲<br>乙<br/>丙<br />丁", "甲\n乙\n丙\n丁"],
    ["other tags go, their text stays", '<p>他<comment data-text="x">说</comment><del>了</del></p>', "他说了"],
    ["escaped characters are decoded, not tags", "&lt;p&gt; &amp;", "<p> &"],
    ["edges are trimmed", "\n  <p>甲</p>\n", "甲"],
    ["nothing gives nothing", "", ""],
  ])("%s", (_name, stored, text) => {
    expect(compareText(stored)).toBe(text);
  });
});

describe("split view panes", () => {
  it("shows a one-character change deleted in the base pane and inserted in the compared pane, other lines plain", () => {
    const lines = splitDiffLines(diffTokens("第一行\n他走了\n第三行", "第一行\n他跑了\n第三行"));
    expect(paneLines(lines, "base")).toEqual([[eq("第一行")], [eq("他"), del("走"), eq("了")], [eq("第三行")]]);
    expect(paneLines(lines, "compared")).toEqual([[eq("第一行")], [eq("他"), ins("跑"), eq("了")], [eq("第三行")]]);
  });

  it("shows two equal versions plain in both panes", () => {
    const lines = splitDiffLines(diffTokens("甲\n乙", "甲\n乙"));
    expect(paneLines(lines, "base")).toEqual([[eq("甲")], [eq("乙")]]);
    expect(paneLines(lines, "compared")).toEqual([[eq("甲")], [eq("乙")]]);
  });

  it("drops a line that only the other version has", () => {
    const lines = splitDiffLines(diffTokens("甲\n乙", "甲\n新行\n乙"));
    expect(paneLines(lines, "base").map((l) => l.map((r) => r.text).join(""))).toEqual(["甲", "乙"]);
    expect(paneLines(lines, "compared").map((l) => l.map((r) => r.text).join(""))).toEqual(["甲", "新行", "乙"]);
  });
});

describe("compare views show exactly what changed", () => {
  const eq = (text: string): DiffRun => ({ type: "equal", text });
  const del = (text: string): DiffRun => ({ type: "delete", text });
  const ins = (text: string): DiffRun => ({ type: "insert", text });

  it.each<[string, string, string, DiffRun[]]>([
    ["a one-character edit", "<p>他走了很远。</p>", "<p>他跑了很远。</p>", [eq("他"), del("走"), ins("跑"), eq("了很远。")]],
    // One shared character between two rewrites stays unchanged, not folded into them.
    ["a short unchanged stretch between two changes", "<p>甲乙的戊己</p>", "<p>丙丁的庚辛</p>", [del("甲乙"), ins("丙丁"), eq("的"), del("戊己"), ins("庚辛")]],
    ["tags are not text", "<p>他<strong>走</strong>了</p>", "<p>他走了。</p>", [eq("他走了"), ins("。")]],
  ])("quick compare: %s", (_name, snapshot, current, runs) => {
    expect(quickCompareRuns(snapshot, current)).toEqual(runs);
  });

  it("history browser: every line with exactly its changes", () => {
    const lines = historyLines("<p>第一行，他走了很远。</p><p>甲乙的戊己</p><p>最后</p>", "<p>第一行，他跑了很远。</p><p>丙丁的庚辛</p><p>最后</p>");
    expect(lines).toEqual([
      [eq("第一行，他"), del("走"), ins("跑"), eq("了很远。")],
      [del("甲乙"), ins("丙丁"), eq("的"), del("戊己"), ins("庚辛")],
      [eq("最后")],
    ]);
  });
});
