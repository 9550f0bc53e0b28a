// The plain mode's text: the stored text with its tags and markers as
// written, but the writer's characters shown as characters, not as the
// references the stored form keeps them in. An edit made there goes back
// into the stored text in place: what was not touched keeps its stored form,
// so the writer's `*`, `<` or `#` beside the edit never turn into markup;
// what was typed is written as typed (markers and tags typed here are
// markup, as they always were in this mode), except an `&` that would begin
// a reference, so the text reads back as typed.
import { decodeHTML } from "entities";
import { escapeReferenceStarts } from "./storedText";

// One piece of stored text and what the plain mode shows for it: a tag, a
// character reference and its character, or a run of other text.
interface Unit {
  stored: string;
  shown: string;
  // Text of the writer's that could join typed text into a reference.
  joinable: boolean;
}

const REFERENCE = /&(?:#[0-9]+;?|#[xX][0-9a-fA-F]+;?|[A-Za-z][A-Za-z0-9]*;?)/y;

// The reference at `at` and its character as the editor reads it, or null.
// A legacy name may be read without its `;` and before more letters
// (`&copy2026`); only the part that is read counts.
function referenceAt(stored: string, at: number): { stored: string; shown: string } | null {
  REFERENCE.lastIndex = at;
  const m = REFERENCE.exec(stored);
  if (!m) return null;
  const run = m[0];
  const decoded = decodeHTML(run);
  if (decoded === run) return null;
  let tail = 0;
  while (tail < run.length - 1 && tail < decoded.length - 1 && run[run.length - 1 - tail] === decoded[decoded.length - 1 - tail]) tail++;
  return { stored: run.slice(0, run.length - tail), shown: decoded.slice(0, decoded.length - tail) };
}

function isTagStart(c: string | undefined): boolean {
  return c !== undefined && /[A-Za-z/!?]/.test(c);
}

// Tags are kept character by character, so an edit inside one changes it
// directly; a run of `*` or `=` is one unit, so an edit beside a marker never
// takes half of it.
function unitsOf(stored: string): Unit[] {
  const units: Unit[] = [];
  const literal = (text: string, joinable = false) => units.push({ stored: text, shown: text, joinable });
  for (let i = 0; i < stored.length; ) {
    const c = stored[i];
    if (c === "<" && isTagStart(stored[i + 1])) {
      const end = stored.indexOf(">", i);
      const tagEnd = end < 0 ? stored.length : end + 1;
      for (; i < tagEnd; i++) literal(stored[i]);
      continue;
    }
    if (c === "*" || c === "=") {
      let n = 1;
      while (stored[i + n] === c) n++;
      literal(stored.slice(i, i + n));
      i += n;
      continue;
    }
    const reference = c === "&" ? referenceAt(stored, i) : null;
    if (reference) {
      units.push({ ...reference, joinable: false });
      i += reference.stored.length;
      continue;
    }
    literal(c, REFERENCE_CHARACTER.test(c));
    i += 1;
  }
  return units;
}

/** What the plain mode shows for a stored text. */
export function plainModeText(stored: string): string {
  return stored.includes("&") ? unitsOf(stored).map((u) => u.shown).join("") : stored;
}

// Characters that may join a neighbour into a reference (`&am` + `p;`).
const REFERENCE_CHARACTER = /^[&#A-Za-z0-9;]$/;
const REFERENCE_REACH = 32;

/** The stored text after the plain mode's text became `edited`. */
export function storedAfterPlainEdit(stored: string, edited: string): string {
  const units = unitsOf(stored);
  const shown = units.map((u) => u.shown).join("");
  if (edited === shown) return stored;
  // Where each unit starts in the shown text.
  const starts: number[] = [];
  let offset = 0;
  for (const u of units) {
    starts.push(offset);
    offset += u.shown.length;
  }

  // The changed units: from the first changed character, moved back to the
  // start of its unit, to the last, moved on to the end of its unit (none
  // for an insertion between two units); then widened over neighbouring
  // letters, digits and `&#;` that could join the typed text into a reference.
  const unitAt = (position: number) => {
    let k = 0;
    while (k < units.length && starts[k] + units[k].shown.length <= position) k++;
    return k;
  };
  const most = Math.min(shown.length, edited.length);
  let prefix = 0;
  while (prefix < most && shown[prefix] === edited[prefix]) prefix++;
  let first = unitAt(prefix);
  prefix = first < units.length ? Math.min(prefix, starts[first]) : prefix;
  let suffix = 0;
  while (suffix < most - prefix && shown[shown.length - 1 - suffix] === edited[edited.length - 1 - suffix]) suffix++;
  let end = first;
  while (end < units.length && starts[end] < shown.length - suffix) end++;
  for (let n = 0; n < REFERENCE_REACH && first > 0 && units[first - 1].joinable; n++) first--;
  for (let n = 0; n < REFERENCE_REACH && end < units.length && units[end].joinable; n++) end++;

  const shownStart = first < units.length ? starts[first] : shown.length;
  const shownEnd = end < units.length ? starts[end] : shown.length;
  const typed = edited.slice(shownStart, edited.length - (shown.length - shownEnd));
  const before = units.slice(0, first).map((u) => u.stored).join("");
  const after = units.slice(end).map((u) => u.stored).join("");
  return before + escapeReferenceStarts(typed, after) + after;
}
