// Splitting one manuscript file into chapters at its heading lines, and the
// order of several chapter files. A file can be hundreds of megabytes, so
// the split walks the text in slices and lets the page answer between them.
import { countWords } from "../../model/words";
import { nextTask } from "../../host/slices";

export { DEFAULT_CHAPTER_PATTERN, headingTest } from "../../model/chapterHeading";

export interface ImportedChapter {
  title: string;
  content: string;
  wordCount: number;
}

export const PREFACE_TITLE = "前言/引子";
const MAX_TITLE_CHARS = 60;
/** Characters of chapter text counted between two pauses. */
const SLICE_CHARS = 1 << 20;

function cutTitle(title: string): string {
  return Array.from(title).slice(0, MAX_TITLE_CHARS).join("");
}

// A chapter's text without the blank lines around it and the white space
// after its last line. The first line keeps its leading white space: a
// paragraph's indent ("　　") is the writer's, the first one's as any other.
function withoutEdgeBlankLines(text: string): string {
  return text.replace(/^\s*\n/, "").trimEnd();
}

// A chapter being collected: its title and its lines, as pieces of the
// text's parts (each piece whole lines, joined by line feeds), so that a
// huge file is never held a second time as one string or an array of lines.
interface Collected {
  title: string;
  pieces: string[];
  hasLines: boolean;
}

/**
 * The split, one part of the text per step. The chapters are the heading
 * lines' trimmed texts with the lines up to the next heading, those lines
 * joined without the blank lines at either end; lines before the first
 * heading make the preface chapter, kept when there is any such line or
 * nothing else.
 */
function* splitSteps(parts: readonly string[], heading: RegExp): Generator<void, ImportedChapter[]> {
  const collected: Collected[] = [];
  let current: Collected = { title: PREFACE_TITLE, pieces: [], hasLines: false };
  const worthKeeping = () => current.hasLines || current.title !== PREFACE_TITLE;
  // Where the current chapter's lines begin and end in `text`, the part
  // being walked (with the unfinished last line of the part before).
  let text = "";
  let first = -1;
  let end = -1;
  const keepPiece = () => {
    if (first >= 0) current.pieces.push(text.slice(first, end));
    first = -1;
  };
  let carried = "";
  for (let p = 0; p < parts.length; p++) {
    const last = p === parts.length - 1;
    text = carried + parts[p];
    // The last line of a part may go on in the next one; it is walked with it.
    const walkTo = last ? text.length : text.lastIndexOf("\n");
    let start = 0;
    while (walkTo >= 0 && start <= walkTo) {
      const lineFeed = text.indexOf("\n", start);
      const lineEnd = lineFeed < 0 || lineFeed > walkTo ? walkTo : lineFeed;
      const trimmed = text.slice(start, lineEnd).trim();
      if (heading.test(trimmed)) {
        keepPiece();
        if (worthKeeping()) collected.push(current);
        current = { title: trimmed, pieces: [], hasLines: false };
      } else {
        if (first < 0) first = start;
        end = lineEnd;
        current.hasLines = true;
      }
      start = lineEnd + 1;
    }
    keepPiece();
    carried = walkTo >= 0 ? text.slice(walkTo + 1) : text;
    if (!last) yield;
  }
  if (worthKeeping() || collected.length === 0) collected.push(current);

  const chapters: ImportedChapter[] = [];
  let counted = 0;
  for (const { title, pieces } of collected) {
    const content = withoutEdgeBlankLines(pieces.join("\n"));
    chapters.push({ title: cutTitle(title), content, wordCount: countWords(content) });
    counted += content.length;
    if (counted >= SLICE_CHARS) {
      counted = 0;
      yield;
    }
  }
  return chapters;
}

export function splitChapters(text: string, heading: RegExp): ImportedChapter[] {
  const steps = splitSteps([text], heading);
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

/**
 * The same split of a text read in parts, pausing after each part so that
 * the page keeps answering.
 * `stillWanted` is asked after each pause; once it is false the split stops
 * and gives null (a newer file or pattern took its place).
 */
export async function splitChaptersInSlices(
  parts: readonly string[],
  heading: RegExp,
  stillWanted: () => boolean = () => true,
): Promise<ImportedChapter[] | null> {
  const steps = splitSteps(parts, heading);
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
    await nextTask();
    if (!stillWanted()) return null;
  }
}

/** A file's name without its last extension (a dot followed by no dot or slash). */
export function nameWithoutExtension(name: string): string {
  return name.replace(/\.[^./\\]*$/, "");
}

const naturalOrder = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

export function naturalSort<T extends { name: string }>(files: readonly T[]): T[] {
  return [...files].sort((a, b) => naturalOrder.compare(a.name, b.name));
}
