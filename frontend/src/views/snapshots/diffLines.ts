// Pure pieces of the compare views: the text a version is compared by, the
// cut of a character diff into lines, and the lines each pane shows.
import { decodeHTML } from "entities";
import { diffTokens } from "../../model/diff";
import type { DiffRun } from "../../model/records";
import { storedTextWithoutTags } from "../../model/storedText";

export type DiffLine = DiffRun[];

/**
 * The text the history browser compares: each closing paragraph or heading
 * tag and each line-break tag becomes a line break, every other tag goes,
 * the writer's escaped characters are decoded, and the result is trimmed.
 */
export function compareText(stored: string | null | undefined): string {
  if (!stored) return "";
  const text = stored
    .replace(/<\/(?:p|h[1-6])\s*>|<br\s*\/?>/gi, "\n")
    .replace(/<[^>]*>/g, "");
  return decodeHTML(text).trim();
}

/**
 * Cuts runs into lines: every line break closes the current line and opens
 * a new one; non-empty pieces join the current line with their run's type.
 * The last line is kept when it is not empty or when it is the only one.
 */
export function splitDiffLines(runs: readonly DiffRun[]): DiffLine[] {
  const lines: DiffLine[] = [];
  let current: DiffLine = [];
  for (const run of runs) {
    const pieces = run.text.split("\n");
    pieces.forEach((piece, index) => {
      if (index > 0) {
        lines.push(current);
        current = [];
      }
      if (piece) current.push({ type: run.type, text: piece });
    });
  }
  if (current.length > 0 || lines.length === 0) lines.push(current);
  return lines;
}

/**
 * The lines of one pane of the split view: the base pane drops inserted
 * runs, the compared pane drops deleted runs; lines left empty are dropped.
 */
export function paneLines(lines: readonly DiffLine[], side: "base" | "compared"): DiffLine[] {
  const hidden = side === "base" ? "insert" : "delete";
  return lines.map((line) => line.filter((run) => run.type !== hidden)).filter((line) => line.length > 0);
}

/**
 * The history browser's lines: the two versions' compare texts, diffed
 * character by character, cut into lines. Every run is what it is: an
 * unchanged stretch between two changes stays unchanged, however short.
 */
export function historyLines(baseStored: string, comparedStored: string): DiffLine[] {
  return splitDiffLines(diffTokens(compareText(baseStored), compareText(comparedStored)));
}

/** The quick compare's runs: the snapshot's and the chapter's texts without tags, character by character. */
export function quickCompareRuns(snapshotStored: string, currentStored: string): DiffRun[] {
  return diffTokens(storedTextWithoutTags(snapshotStored), storedTextWithoutTags(currentStored));
}
