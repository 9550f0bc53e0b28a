// Splitting one manuscript file into chapters at its heading lines, and the
// order of several chapter files.
import { countWords } from "../../model/words";

export interface ImportedChapter {
  title: string;
  content: string;
  wordCount: number;
}

export const DEFAULT_CHAPTER_PATTERN = "第[一二三四五六七八九十百千万\\d]+[章回卷集分节]";
export const PREFACE_TITLE = "前言/引子";
const MAX_TITLE_CHARS = 60;

/** The heading test of a chapter pattern, or null when the pattern is not a valid regular expression. */
export function headingTest(pattern: string): RegExp | null {
  try {
    return new RegExp(`^[ \\t]*(?:${pattern}).*$`);
  } catch {
    return null;
  }
}

function cutTitle(title: string): string {
  return Array.from(title).slice(0, MAX_TITLE_CHARS).join("");
}

export function splitChapters(text: string, heading: RegExp): ImportedChapter[] {
  const chapters: { title: string; lines: string[] }[] = [];
  let current = { title: PREFACE_TITLE, lines: [] as string[] };
  const worthKeeping = () => current.lines.length > 0 || current.title !== PREFACE_TITLE;
  for (const line of text.split("\n")) {
    const trimmed = line.trim();
    if (heading.test(trimmed)) {
      if (worthKeeping()) chapters.push(current);
      current = { title: trimmed, lines: [] };
    } else {
      current.lines.push(line);
    }
  }
  if (worthKeeping() || chapters.length === 0) chapters.push(current);
  return chapters.map(({ title, lines }) => {
    const content = lines.join("\n").trim();
    return { title: cutTitle(title), content, wordCount: countWords(content) };
  });
}

/** A file's name without its last extension (a dot followed by no dot or slash). */
export function nameWithoutExtension(name: string): string {
  return name.replace(/\.[^./\\]*$/, "");
}

const naturalOrder = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

export function naturalSort<T extends { name: string }>(files: readonly T[]): T[] {
  return [...files].sort((a, b) => naturalOrder.compare(a.name, b.name));
}
