// Pure pieces of the compare views: the text a version is compared by, the
// cut of a character diff into lines, and the lines each pane shows.
import { decodeHTML } from "entities";
import type { DiffRun } from "../../model/records";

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
 * Folds each short equal stretch that sits between two changes into them:
 * between rewritten sentences a character-level diff keeps scattered
 * single characters in common, which only breaks the text into thousands
 * of pieces that neither read nor render well. An equal stretch stays when
 * it is longer than the larger side of the change before it or of the
 * change after it, or when it holds a line break, so lines stay aligned.
 */
export function foldSmallEqualities(runs: readonly DiffRun[]): DiffRun[] {
  const out: Segment[] = [];
  for (const segment of toSegments(runs)) {
    const equal = out[out.length - 1];
    const before = out[out.length - 2];
    if (
      segment.kind === "change" && equal?.kind === "equal" && before?.kind === "change" &&
      !equal.text.includes("\n") && equal.text.length <= size(before) && equal.text.length <= size(segment)
    ) {
      out.splice(out.length - 2, 2, {
        kind: "change",
        del: before.del + equal.text + segment.del,
        ins: before.ins + equal.text + segment.ins,
      });
      continue;
    }
    out.push(segment);
  }
  return out.flatMap((segment): DiffRun[] =>
    segment.kind === "equal"
      ? [{ type: "equal", text: segment.text }]
      : [
          ...(segment.del ? [{ type: "delete" as const, text: segment.del }] : []),
          ...(segment.ins ? [{ type: "insert" as const, text: segment.ins }] : []),
        ],
  );
}

type Change = { kind: "change"; del: string; ins: string };
type Segment = { kind: "equal"; text: string } | Change;

const size = (change: Change) => Math.max(change.del.length, change.ins.length);

/** Equal runs, and each stretch of deleted and inserted runs as one change. */
function toSegments(runs: readonly DiffRun[]): Segment[] {
  const segments: Segment[] = [];
  for (const run of runs) {
    if (!run.text) continue;
    if (run.type === "equal") {
      segments.push({ kind: "equal", text: run.text });
      continue;
    }
    let change = segments[segments.length - 1];
    if (change?.kind !== "change") {
      change = { kind: "change", del: "", ins: "" };
      segments.push(change);
    }
    if (run.type === "delete") change.del += run.text;
    else change.ins += run.text;
  }
  return segments;
}
