// The writer's text of a stored manuscript text: what search matches and
// previews show. Tags go (a break as a line feed), `*` and `==` markers go,
// line-start heading (`#` to `###` and a space) and quote (`>`) prefixes go;
// then character references are decoded. The back end's search index makes
// the same text from the same stored text, so both searches agree.

function isTagStart(code: number): boolean {
  return (
    (code >= 65 && code <= 90) || (code >= 97 && code <= 122) || code === 47 || code === 33 || code === 63
  );
}

// The end (exclusive) of the tag that starts at `start`, or -1 when the `<`
// there begins no tag. A `>` inside a quoted attribute value does not end the
// tag; a tag with an unbalanced quote ends at its first `>`.
export function tagEnd(text: string, start: number): number {
  if (!isTagStart(text.charCodeAt(start + 1))) return -1;
  let quote = "";
  let afterEquals = false;
  for (let i = start + 1; i < text.length; i++) {
    const c = text[i];
    if (quote) {
      if (c === quote) quote = "";
      continue;
    }
    if (c === ">") return i + 1;
    if ((c === '"' || c === "'") && afterEquals) quote = c;
    if (c === "=") afterEquals = true;
    else if (c !== " " && c !== "\t" && c !== "\n") afterEquals = false;
  }
  const first = text.indexOf(">", start);
  return first < 0 ? -1 : first + 1;
}

const isBreakTag = (tag: string) => /^<br[\s/>]/i.test(tag);

// Where a line starts: the prefix to skip there (`#` to `###` and a space,
// or `>` and an optional space), as its length; 0 for none.
function linePrefixLength(text: string, at: number): number {
  let hashes = 0;
  while (text[at + hashes] === "#" && hashes < 4) hashes++;
  if (hashes >= 1 && hashes <= 3 && text[at + hashes] === " ") return hashes + 1;
  if (text[at] === ">") return text[at + 1] === " " ? 2 : 1;
  return 0;
}

const SPECIAL = /[<*=\n]/g;

// Tags, markers and line-start prefixes out; references still encoded, so
// nothing the writer typed can look like markup here. Text between the
// characters that matter is copied in slices.
function withoutMarkup(text: string): string {
  const out: string[] = [];
  let i = linePrefixLength(text, 0);
  while (i < text.length) {
    SPECIAL.lastIndex = i;
    const found = SPECIAL.exec(text);
    const at = found ? found.index : text.length;
    if (at > i) out.push(text.slice(i, at));
    if (!found) break;
    const c = text[at];
    i = at + 1;
    if (c === "<") {
      const end = tagEnd(text, at);
      if (end < 0) {
        out.push("<");
        continue;
      }
      i = end;
      if (isBreakTag(text.slice(at, end))) {
        out.push("\n");
        i += linePrefixLength(text, i);
      }
    } else if (c === "=") {
      if (text[at + 1] === "=") i = at + 2;
      else out.push("=");
    } else if (c === "\n") {
      out.push("\n");
      i += linePrefixLength(text, i);
    }
    // A `*` is dropped.
  }
  return out.join("");
}

const NAMED = new Map([
  ["amp", "&"],
  ["lt", "<"],
  ["gt", ">"],
  ["quot", '"'],
  ["apos", "'"],
  ["nbsp", "\u00a0"],
]);
const MAX_REFERENCE_LENGTH = 13; // from `&` to `;`, both included

// The character of the reference at `at` (an `&`) and the reference's
// length, or null when none starts there. A number that names no character
// (zero, a surrogate) reads as U+FFFD; one beyond U+10FFFF is no reference.
function referenceAt(text: string, at: number): { char: string; length: number } | null {
  const semi = text.indexOf(";", at + 1);
  if (semi < 0 || semi - at >= MAX_REFERENCE_LENGTH) return null;
  const body = text.slice(at + 1, semi);
  const length = semi - at + 1;
  const numeric = /^#(?:([0-9]+)|[xX]([0-9A-Fa-f]+))$/.exec(body);
  if (numeric) {
    const value = numeric[1] !== undefined ? parseInt(numeric[1], 10) : parseInt(numeric[2], 16);
    if (value > 0x10ffff) return null;
    if (value === 0 || (value >= 0xd800 && value <= 0xdfff)) return { char: "\ufffd", length };
    return { char: String.fromCodePoint(value), length };
  }
  const named = NAMED.get(body);
  return named === undefined ? null : { char: named, length };
}

/** The references the search index decodes: five named, `&nbsp;`, numeric. */
export function decodeReferences(text: string): string {
  let out = "";
  let i = 0;
  while (i < text.length) {
    const amp = text.indexOf("&", i);
    if (amp < 0) break;
    out += text.slice(i, amp);
    const reference = referenceAt(text, amp);
    if (reference) {
      out += reference.char;
      i = amp + reference.length;
    } else {
      out += "&";
      i = amp + 1;
    }
  }
  return out + text.slice(i);
}

/** The text as the writer sees it, for search and previews. */
export function writerText(stored: string | null | undefined): string {
  return stored ? decodeReferences(withoutMarkup(stored)) : "";
}
