// The text tools of the export centre: the paired-punctuation check and its
// fix, paragraph layout for web-fiction platforms, the platforms' character
// counts, and safe file names. They work on plain text: the compiled book is
// already stripped of tags and decoded, so a `<` the writer typed is a
// character like any other and never hides the text after it.
export { escapeHtml } from "../../model/htmlEscape";

export interface PunctuationAudit {
  unmatchedQuotes: number;
  unmatchedBrackets: number;
  mixedEnglishPunct: number;
}

export interface ExportStats {
  cjkCount: number;
  qidianCount: number;
  jinjiangCount: number;
}

export type BlankLinesRule = "single" | "double" | "none";

export interface ParagraphOptions {
  paragraphIndent: boolean;
  blankLinesRule: BlankLinesRule;
}

const CJK = "\\u4e00-\\u9fa5";

// A lone `.`; two or more in a row are an ASCII ellipsis, which the fix
// leaves alone and the check therefore does not count.
const LONE_DOT = "(?<!\\.)\\.(?!\\.)";
const MIXED = new RegExp(`[${CJK}](?:[,?!:;]|${LONE_DOT})|(?:[,?!:;]|${LONE_DOT})[${CJK}]`, "g");

function countOf(text: string, char: string): number {
  let n = 0;
  for (let i = text.indexOf(char); i >= 0; i = text.indexOf(char, i + 1)) n++;
  return n;
}

export function auditPunctuation(text: string): PunctuationAudit {
  return {
    unmatchedQuotes: Math.abs(countOf(text, "\u201c") - countOf(text, "\u201d")),
    unmatchedBrackets: Math.abs(countOf(text, "\uff08") - countOf(text, "\uff09")),
    mixedEnglishPunct: text.match(MIXED)?.length ?? 0,
  };
}

// The fix is twelve replacements in order: for `,` `.` `?` `!` `:` `;`,
// the mark after a CJK character, then the mark before one, becomes its
// full-width form (a `.` only when lone). No replacement makes or removes a
// CJK character or a lone `.` beside another mark, so the twelve come to one
// pass that looks at each mark's two neighbours in the text as given. (In
// the desktop window's script engine, the twelve passes with lookbehind took
// 1.6 s over a 3-million-character book.)
const FULL_WIDTH: Record<string, string> = { ",": "，", ".": "。", "?": "？", "!": "！", ":": "：", ";": "；" };
const ASCII_MARK = /[,.?!:;]/g;
const DOT = 0x2e;
const isCjk = (code: number) => code >= 0x4e00 && code <= 0x9fa5;

export function fixPunctuation(text: string): string {
  return text.replace(ASCII_MARK, (mark: string, at: number) => {
    const before = text.charCodeAt(at - 1);
    const after = text.charCodeAt(at + 1);
    if (!isCjk(before) && !isCjk(after)) return mark;
    if (mark === "." && (before === DOT || after === DOT)) return mark;
    return FULL_WIDTH[mark];
  });
}

const PARAGRAPH_JOINS: Record<string, string> = { single: "\n\n", double: "\n\n\n", none: "\n" };

export function formatParagraphs(text: string, options: ParagraphOptions): string {
  return text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line.length > 0)
    .map((line) => {
      if (line.startsWith("#") || !options.paragraphIndent) return line;
      return "\u3000\u3000" + line.replace(/^[\s\u3000]+/, "");
    })
    .join(PARAGRAPH_JOINS[options.blankLinesRule] ?? "\n");
}

const CJK_CHARS = new RegExp(`[${CJK}]`, "g");
const CHINESE_PUNCTUATION = /[\u3002\uff0c\uff1f\uff01\u3001\uff1a\uff1b\u201c\u201d\u2018\u2019\uff08\uff09\u300a\u300b\u3010\u3011\u2014]/g;

export function computeExportStats(text: string): ExportStats {
  const cjkCount = text.match(CJK_CHARS)?.length ?? 0;
  const punctuation = text.match(CHINESE_PUNCTUATION)?.length ?? 0;
  const englishWords = text.match(/[A-Za-z]+/g)?.length ?? 0;
  const jinjiangCount = cjkCount + punctuation;
  return { cjkCount, jinjiangCount, qidianCount: jinjiangCount + englishWords };
}

export const DEFAULT_FILE_NAME = "未命名作品";

// The back end refuses export names over 180 bytes; a name from a title is
// cut well below that so the suffix and extension always fit.
const MAX_NAME_BYTES = 150;

function cutToBytes(text: string, maxBytes: number): string {
  const encoder = new TextEncoder();
  let bytes = 0;
  let end = 0;
  for (const char of text) {
    bytes += encoder.encode(char).length;
    if (bytes > maxBytes) break;
    end += char.length;
  }
  return text.slice(0, end);
}

export function sanitizeFileName(name: string, fallback: string = DEFAULT_FILE_NAME): string {
  // C0 and C1 controls and what file systems refuse in a name.
  const replaced = name.replace(/[<>:"/\\|?*\u0000-\u001f\u007f-\u009f]/g, "_");
  const cleaned = cutToBytes(replaced, MAX_NAME_BYTES).replace(/\.+$/, "").trim();
  return cleaned || fallback;
}
