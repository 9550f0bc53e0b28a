// Whether two Chinese characters can be read alike, tones ignored. Typos in
// names mostly come from the input method: the writer types the right
// syllable and takes a neighbouring candidate, so a slip keeps the sound.
// Readings come from pinyin-pro, whose dictionary ships inside the package.
import { pinyin } from "pinyin-pro";
import { hasCjk } from "./storyTime";

const readingsOf = new Map<string, readonly string[]>();

/** Every toneless reading of one character; none for a character outside the CJK block. */
export function readings(char: string): readonly string[] {
  let known = readingsOf.get(char);
  if (known === undefined) {
    known = hasCjk(char) ? pinyin(char, { multiple: true, toneType: "none", type: "array" }) : [];
    readingsOf.set(char, known);
  }
  return known;
}

/** True when some reading of `a` is a reading of `b` (a polyphone matches by any of its readings). */
export function soundAlike(a: string, b: string): boolean {
  const ofB = readings(b);
  return ofB.length > 0 && readings(a).some((reading) => ofB.includes(reading));
}
