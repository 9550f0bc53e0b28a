import { describe, expect, it } from "vitest";
import { binderItem, T0 } from "../../model/binderFixtures";
import { compileBook, type ExportEntry, type LayoutOptions } from "./compile";
import { exportReportInSlices } from "./exportReport";
import { auditPunctuation, computeExportStats } from "./textTools";

const entry = (id: string, title: string, content: string): ExportEntry => ({
  item: binderItem(id, "chapter", null, 0, { title }),
  doc: { id: "d-" + id, binderItemId: id, content, storagePath: "", format: "markdown", contentHash: "", updatedAt: T0 },
});

const layout = (over: Partial<LayoutOptions> = {}): LayoutOptions => ({
  paragraphIndent: true,
  blankLinesRule: "single",
  autoFixPunct: false,
  headingStyle: "num_title",
  ...over,
});

// Chapters whose marks pair up only across chapters, mixed punctuation at a
// chapter's edges, dots next to the chapter boundary and English words at
// both ends: the chapter-by-chapter sums must give the whole book's figures.
const BOOK = [
  entry("a", "雾起", "“他说,走吧（出发\n\nhello 世界."),
  entry("b", "潮声", "。回来了”）\n\n雨停了.world"),
  entry("c", "Ending 归航", "...终于（（\n\n<p>段落</p>"),
  entry("d", "空", ""),
];

describe("exportReportInSlices", () => {
  it.each([
    ["defaults", layout()],
    ["with the automatic fix", layout({ autoFixPunct: true })],
    ["no indent, double blank lines, markdown headings", layout({ paragraphIndent: false, blankLinesRule: "double", headingStyle: "markdown" })],
  ])("gives the counts and the check of the compiled book (%s)", async (_, options) => {
    const fixed = new Map([["c", "固定的文本,来自修复"]]);
    const whole = compileBook(BOOK, options, fixed);
    const report = await exportReportInSlices(BOOK, options, fixed, () => true);
    expect(report).toEqual({ stats: computeExportStats(whole), audit: auditPunctuation(whole) });
  });

  it("stops with null once the report is no longer wanted", async () => {
    const long = "汉".repeat(200_000);
    const many = Array.from({ length: 60 }, (_, i) => entry("x" + i, "章" + i, long));
    let wanted = true;
    const progress: number[] = [];
    const run = exportReportInSlices(many, layout(), new Map(), () => wanted, (done) => {
      progress.push(done);
      wanted = false;
    });
    expect(await run).toBeNull();
    expect(progress.length).toBe(1);
    expect(progress[0]).toBeLessThan(many.length);
  });
});
