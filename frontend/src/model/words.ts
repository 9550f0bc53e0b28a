// Word counting for mixed Chinese and Latin text. It runs on every keystroke,
// so it is one pass over the text that allocates nothing. Both kinds of
// counted character lie in the Basic Multilingual Plane, so UTF-16 code units
// are walked directly: a surrogate is never one of them.

function isIdeograph(code: number): boolean {
  return code >= 0x4e00 && code <= 0x9fff;
}

function isLatinWordChar(code: number): boolean {
  return (code >= 48 && code <= 57) || (code >= 65 && code <= 90) || (code >= 97 && code <= 122);
}

const APOSTROPHE = 39;
const HYPHEN = 45;

/**
 * Each ideograph of U+4E00..U+9FFF counts one, each Latin word one; nothing
 * else counts. A Latin word is a run of ASCII letters and digits, joined by
 * single apostrophes or hyphens: "don't", "well-known" and "A4" are one word
 * each.
 */
export function countWords(text: string): number {
  if (!text) return 0;
  let count = 0;
  let i = 0;
  const n = text.length;
  while (i < n) {
    const code = text.charCodeAt(i);
    if (isIdeograph(code)) {
      count++;
      i++;
    } else if (isLatinWordChar(code)) {
      count++;
      i++;
      for (;;) {
        while (i < n && isLatinWordChar(text.charCodeAt(i))) i++;
        const joiner = text.charCodeAt(i);
        if ((joiner === APOSTROPHE || joiner === HYPHEN) && i + 1 < n && isLatinWordChar(text.charCodeAt(i + 1))) i++;
        else break;
      }
    } else {
      i++;
    }
  }
  return count;
}
