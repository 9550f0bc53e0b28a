// Character diff of two texts as runs of equal, inserted and deleted text.
//
// The core is the classic longest-common-subsequence table, whose size is the
// product of the two lengths: two different 20,000-character chapters would
// need 400 million cells. So the common prefix and suffix are taken off first
// (typical edits touch a small middle), and a middle still above the cell
// budget is diffed by sentences, then by lines, and each replaced stretch is
// refined back to characters when it fits. The last resort is to delete the
// whole old middle and insert the new one.
import type { DiffRun } from "./records";

/** Largest table (in cells) built for one diff: 4 bytes each, 16 MB. */
export const DIFF_CELL_BUDGET = 4_000_000;

type Splitter = (text: string) => string[];

/** Sentences, each keeping its closing punctuation (and a line break as a boundary of its own). */
const splitSentences: Splitter = (text) => text.match(/[^。！？!?；;…\n]*(?:[。！？!?；;…]+[”’」』）)]*|\n|$)/g)?.filter(Boolean) ?? [];

/** Lines, each keeping its line break. */
const splitLines: Splitter = (text) => text.match(/[^\n]*(?:\n|$)/g)?.filter(Boolean) ?? [];

const COARSER_LEVELS: readonly Splitter[] = [splitSentences, splitLines];

/**
 * Runs of `equal`, `insert` and `delete` text that turn `a` into `b`; on ties
 * a replaced stretch gives its deletion before its insertion. Neighbouring
 * runs of one type are merged.
 */
export function diffTokens(a: string, b: string): DiffRun[] {
  return mergeRuns(diffSequences(Array.from(a), Array.from(b), COARSER_LEVELS));
}

function diffSequences(a: readonly string[], b: readonly string[], coarser: readonly Splitter[]): DiffRun[] {
  let start = 0;
  while (start < a.length && start < b.length && a[start] === b[start]) start++;
  let endA = a.length;
  let endB = b.length;
  while (endA > start && endB > start && a[endA - 1] === b[endB - 1]) {
    endA--;
    endB--;
  }
  const runs: DiffRun[] = [];
  if (start > 0) runs.push({ type: "equal", text: a.slice(0, start).join("") });
  runs.push(...diffMiddle(a.slice(start, endA), b.slice(start, endB), coarser));
  if (endA < a.length) runs.push({ type: "equal", text: a.slice(endA).join("") });
  return runs;
}

function fitsBudget(n: number, m: number): boolean {
  return (n + 1) * (m + 1) <= DIFF_CELL_BUDGET;
}

function diffMiddle(a: readonly string[], b: readonly string[], coarser: readonly Splitter[]): DiffRun[] {
  if (a.length === 0 && b.length === 0) return [];
  if (fitsBudget(a.length, b.length)) return lcsRuns(a, b);
  const textA = a.join("");
  const textB = b.join("");
  if (coarser.length === 0) {
    return [
      { type: "delete", text: textA },
      { type: "insert", text: textB },
    ];
  }
  const [split, ...rest] = coarser;
  return refineReplacements(mergeRuns(diffSequences(split(textA), split(textB), rest)));
}

/** Re-diffs each deleted-then-inserted stretch by characters when its table fits the budget. */
function refineReplacements(runs: DiffRun[]): DiffRun[] {
  const out: DiffRun[] = [];
  for (let k = 0; k < runs.length; k++) {
    const run = runs[k];
    const next = runs[k + 1];
    if (run.type === "delete" && next?.type === "insert") {
      const a = Array.from(run.text);
      const b = Array.from(next.text);
      if (fitsBudget(a.length, b.length)) {
        out.push(...lcsRuns(a, b));
        k++;
        continue;
      }
    }
    out.push(run);
  }
  return out;
}

/** The longest-common-subsequence walk, one run per element (merged later). */
function lcsRuns(a: readonly string[], b: readonly string[]): DiffRun[] {
  const n = a.length;
  const m = b.length;
  const width = m + 1;
  const table = new Uint32Array((n + 1) * width);
  for (let i = 1; i <= n; i++) {
    for (let j = 1; j <= m; j++) {
      table[i * width + j] =
        a[i - 1] === b[j - 1]
          ? table[(i - 1) * width + j - 1] + 1
          : Math.max(table[(i - 1) * width + j], table[i * width + j - 1]);
    }
  }
  const reversed: DiffRun[] = [];
  let i = n;
  let j = m;
  while (i > 0 || j > 0) {
    if (i > 0 && j > 0 && a[i - 1] === b[j - 1]) {
      reversed.push({ type: "equal", text: a[i - 1] });
      i--;
      j--;
    } else if (j > 0 && (i === 0 || table[i * width + j - 1] >= table[(i - 1) * width + j])) {
      reversed.push({ type: "insert", text: b[j - 1] });
      j--;
    } else {
      reversed.push({ type: "delete", text: a[i - 1] });
      i--;
    }
  }
  return reversed.reverse();
}

function mergeRuns(runs: DiffRun[]): DiffRun[] {
  const merged: DiffRun[] = [];
  for (const run of runs) {
    if (!run.text) continue;
    const last = merged[merged.length - 1];
    if (last && last.type === run.type) last.text += run.text;
    else merged.push({ ...run });
  }
  return merged;
}
