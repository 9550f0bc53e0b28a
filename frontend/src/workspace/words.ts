// Word counting for mixed Chinese and Latin text.

const CJK_IDEOGRAPH = /[\u4e00-\u9fff]/g;
// Runs of ASCII letters and digits, joined by single apostrophes or hyphens:
// "don't", "well-known" and "A4" are one word each.
const LATIN_WORD = /[A-Za-z0-9]+(?:['-][A-Za-z0-9]+)*/g;

/** Each ideograph of U+4E00..U+9FFF counts one, each Latin word one; nothing else counts. */
export function countWords(text: string): number {
  if (!text) return 0;
  const ideographs = text.match(CJK_IDEOGRAPH)?.length ?? 0;
  const latin = text.match(LATIN_WORD)?.length ?? 0;
  return ideographs + latin;
}
