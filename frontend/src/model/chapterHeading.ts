// Recognising a chapter heading such as 第一百零一章, 第１２回 or 第叁卷 at
// the start of a line or a title. Import splits a manuscript at such lines,
// and export leaves a title that already carries one without a second
// number; both use this one recogniser so that they agree.

/**
 * Every numeral a Chinese heading is written with: the common digits with
 * 零, 〇 and 两, the financial forms, ASCII digits and full-width digits.
 */
const CHAPTER_NUMERALS = "零〇一二两三四五六七八九十百千万壹贰叁肆伍陆柒捌玖拾佰仟\\d０-９";

export const DEFAULT_CHAPTER_PATTERN = `第[${CHAPTER_NUMERALS}]+[章回卷集分节]`;

/**
 * The heading test of a chapter pattern: a line that, after spaces and
 * tabs, begins with a match of the pattern. Null when the pattern is not a
 * valid regular expression.
 */
export function headingTest(pattern: string): RegExp | null {
  try {
    return new RegExp(`^[ \\t]*(?:${pattern}).*$`);
  } catch {
    return null;
  }
}

const defaultHeading = headingTest(DEFAULT_CHAPTER_PATTERN)!;

/** True when the text, trimmed, begins with a chapter heading of the default pattern. */
export function beginsWithChapterHeading(text: string): boolean {
  return defaultHeading.test(text.trim());
}
