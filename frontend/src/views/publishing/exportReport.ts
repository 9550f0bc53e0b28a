// The export centre's counts and punctuation check, made chapter by chapter
// so the dialog opens at once and the book is read in slices behind it.
// The compiled book puts blank lines between chapters and after each
// heading, and no count or check spans a line break, so the sums over the
// chapters equal the counts of the whole compiled text.
import { chapterHeading, exportText, type ExportEntry, type LayoutOptions } from "./compile";
import { SlicePacer } from "../../host/slices";
import { auditPunctuation, computeExportStats, formatParagraphs, type ExportStats, type PunctuationAudit } from "./textTools";

export interface ExportReport {
  stats: ExportStats;
  audit: PunctuationAudit;
}

interface Tally {
  cjk: number;
  jinjiang: number;
  qidian: number;
  quotes: number;
  brackets: number;
  mixed: number;
}

const EMPTY_TALLY: Tally = { cjk: 0, jinjiang: 0, qidian: 0, quotes: 0, brackets: 0, mixed: 0 };

// Each chapter's quote balance is signed (opening minus closing), so a quote
// opened in one chapter and closed in the next balances out as in the book.
function tallyOf(text: string): Tally {
  const stats = computeExportStats(text);
  const audit = auditPunctuation(text);
  const opens = (char: string) => text.split(char).length - 1;
  return {
    cjk: stats.cjkCount,
    jinjiang: stats.jinjiangCount,
    qidian: stats.qidianCount,
    quotes: opens("\u201c") - opens("\u201d"),
    brackets: opens("\uff08") - opens("\uff09"),
    mixed: audit.mixedEnglishPunct,
  };
}

function add(a: Tally, b: Tally): Tally {
  return {
    cjk: a.cjk + b.cjk,
    jinjiang: a.jinjiang + b.jinjiang,
    qidian: a.qidian + b.qidian,
    quotes: a.quotes + b.quotes,
    brackets: a.brackets + b.brackets,
    mixed: a.mixed + b.mixed,
  };
}

function reportOf(t: Tally): ExportReport {
  return {
    stats: { cjkCount: t.cjk, jinjiangCount: t.jinjiang, qidianCount: t.qidian },
    audit: { unmatchedQuotes: Math.abs(t.quotes), unmatchedBrackets: Math.abs(t.brackets), mixedEnglishPunct: t.mixed },
  };
}

/** One chapter as the compiled book holds it: heading, blank line, body. */
function chapterOfBook(entry: ExportEntry, i: number, layout: LayoutOptions, fixed: ReadonlyMap<string, string>): string {
  const body = formatParagraphs(exportText(entry, layout.autoFixPunct, fixed), layout);
  return chapterHeading(layout.headingStyle, i + 1, entry.item.title) + "\n\n" + body;
}

/**
 * The report of the chapters, pausing whenever a slice has run its time.
 * `stillWanted` is asked after each pause; once it is false the work stops
 * and gives null (other chapters or options took its place).
 */
export async function exportReportInSlices(
  entries: readonly ExportEntry[],
  layout: LayoutOptions,
  fixed: ReadonlyMap<string, string>,
  stillWanted: () => boolean,
  onProgress: (done: number) => void = () => {},
): Promise<ExportReport | null> {
  let tally = EMPTY_TALLY;
  const pacer = new SlicePacer();
  for (let i = 0; i < entries.length; i++) {
    tally = add(tally, tallyOf(chapterOfBook(entries[i], i, layout, fixed)));
    if (pacer.due && i + 1 < entries.length) {
      onProgress(i + 1);
      await pacer.pause();
      if (!stillWanted()) return null;
    }
  }
  return reportOf(tally);
}
