// Text helpers of the consistency rules: edit distance, the CJK test and the
// reading of a chapter's story time ("第三天的黄昏") into a day and a time of day.

/** Levenshtein distance (insert, delete and substitute cost 1 each). */
export function editDistance(a: string, b: string): number {
  const width = b.length + 1;
  const table = new Uint32Array((a.length + 1) * width);
  for (let j = 0; j <= b.length; j++) table[j] = j;
  for (let i = 1; i <= a.length; i++) {
    table[i * width] = i;
    for (let j = 1; j <= b.length; j++) {
      const substitute = table[(i - 1) * width + j - 1] + (a[i - 1] === b[j - 1] ? 0 : 1);
      table[i * width + j] = Math.min(substitute, table[(i - 1) * width + j] + 1, table[i * width + j - 1] + 1);
    }
  }
  return table[a.length * width + b.length];
}

const CJK = /[\u4e00-\u9fa5]/;

export function hasCjk(text: string): boolean {
  return CJK.test(text);
}

export interface StoryTime {
  day: number;
  /** 1 (early morning) to 6 (night). */
  timeOfDay: number;
  raw: string;
}

const NUMERALS = "一二三四五六七八九十";

const TIMES_OF_DAY: [number, string[]][] = [
  [1, ["清晨", "早上", "早晨", "晨曦"]],
  [2, ["上午", "早朝"]],
  [3, ["中午", "午间", "正午"]],
  [4, ["下午", "午后"]],
  [5, ["傍晚", "黄昏", "落日"]],
  [6, ["深夜", "夜晚", "黑夜", "半夜", "夜里"]],
];

export function parseStoryTime(text: string): StoryTime | null {
  if (!text) return null;
  let day = 1;
  const numbered = /第\s*([一二三四五六七八九十0-9]+)\s*天/.exec(text);
  if (numbered) {
    const run = numbered[1];
    const digits = /^[0-9]+/.exec(run);
    if (digits) day = parseInt(digits[0], 10);
    else day = run.length === 1 ? NUMERALS.indexOf(run) + 1 : 1;
  }
  if (text.includes("第二天")) day = 2;
  if (text.includes("第三天")) day = 3;
  if (text.includes("三天后") || text.includes("三日后")) day = 4;
  const found = TIMES_OF_DAY.find(([, words]) => words.some((word) => text.includes(word)));
  return { day, timeOfDay: found ? found[0] : 3, raw: text };
}
