// Splitting one manuscript file into chapters at its heading lines, and the
// order of several chapter files. A file can be hundreds of megabytes, so
// the split walks the text in slices and lets the page answer between them.
import { countWords } from "../../model/words";
import { nextTask } from "./nextTask";

export { DEFAULT_CHAPTER_PATTERN, headingTest } from "../../model/chapterHeading";

export interface ImportedChapter {
  title: string;
  content: string;
  wordCount: number;
}

export const PREFACE_TITLE = "前言/引子";
const MAX_TITLE_CHARS = 60;
/** Characters walked between two pauses of an import in slices. */
const SLICE_CHARS = 1 << 20;

function cutTitle(title: string): string {
  return Array.from(title).slice(0, MAX_TITLE_CHARS).join("");
}

// A chapter being collected: its title and where its lines lie in the text
// (from the start of its first line to the end of its last), so that a huge
// file is never held a second time as an array of lines.
interface Collected {
  title: string;
  first: number;
  end: number;
}

/**
 * The split, one slice of the text per step. The chapters are the heading
 * lines' trimmed texts with the lines up to the next heading, those lines
 * joined and trimmed; lines before the first heading make the preface
 * chapter, kept when there is any such line or nothing else.
 */
function* splitSteps(text: string, heading: RegExp): Generator<void, ImportedChapter[]> {
  const collected: Collected[] = [];
  let current: Collected = { title: PREFACE_TITLE, first: -1, end: -1 };
  const worthKeeping = () => current.first >= 0 || current.title !== PREFACE_TITLE;
  let sliceEnd = SLICE_CHARS;
  for (let start = 0; start <= text.length; ) {
    const lineFeed = text.indexOf("\n", start);
    const end = lineFeed < 0 ? text.length : lineFeed;
    const trimmed = text.slice(start, end).trim();
    if (heading.test(trimmed)) {
      if (worthKeeping()) collected.push(current);
      current = { title: trimmed, first: -1, end: -1 };
    } else {
      if (current.first < 0) current.first = start;
      current.end = end;
    }
    start = end + 1;
    if (start >= sliceEnd) {
      sliceEnd = start + SLICE_CHARS;
      yield;
    }
  }
  if (worthKeeping() || collected.length === 0) collected.push(current);

  const chapters: ImportedChapter[] = [];
  let counted = 0;
  for (const { title, first, end } of collected) {
    const content = first < 0 ? "" : text.slice(first, end).trim();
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
  const steps = splitSteps(text, heading);
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

/**
 * The same split, pausing between slices so that the page keeps answering.
 * `stillWanted` is asked after each pause; once it is false the split stops
 * and gives null (a newer file or pattern took its place).
 */
export async function splitChaptersInSlices(
  text: string,
  heading: RegExp,
  stillWanted: () => boolean = () => true,
): Promise<ImportedChapter[] | null> {
  const steps = splitSteps(text, heading);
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
