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

// One piece of stored text and what the plain mode shows for it: a run of
// text or a tag (both shown as stored, so an edit may start or end anywhere
// inside), a run of `*` or `=` (taken whole, so an edit beside a marker never
// takes half of it), or a character reference and its character.
type Kind = "text" | "tag" | "marker" | "reference";

interface Unit {
  kind: Kind;
  stored: string;
  shown: string;
  shownStart: number;
  storedStart: number;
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

const isTagStart = (c: string | undefined) => c !== undefined && /[A-Za-z/!?]/.test(c);
const SPECIAL = /[<*=&]/g;

function unitsOf(stored: string): Unit[] {
  const units: Unit[] = [];
  let shownLength = 0;
  const push = (kind: Kind, storedStart: number, storedText: string, shown = storedText) => {
    const last = units[units.length - 1];
    if (kind === "text" && last?.kind === "text") {
      last.stored += storedText;
      last.shown += shown;
    } else {
      units.push({ kind, stored: storedText, shown, shownStart: shownLength, storedStart });
    }
    shownLength += shown.length;
  };
  let i = 0;
  while (i < stored.length) {
    SPECIAL.lastIndex = i;
    const found = SPECIAL.exec(stored);
    const at = found ? found.index : stored.length;
    if (at > i) push("text", i, stored.slice(i, at));
    if (!found) break;
    const c = stored[at];
    if (c === "<" && isTagStart(stored[at + 1])) {
      const close = stored.indexOf(">", at);
      const end = close < 0 ? stored.length : close + 1;
      push("tag", at, stored.slice(at, end));
      i = end;
    } else if (c === "*" || c === "=") {
      let end = at + 1;
      while (stored[end] === c) end++;
      push("marker", at, stored.slice(at, end));
      i = end;
    } else {
      const reference = c === "&" ? referenceAt(stored, at) : null;
      if (reference) push("reference", at, reference.stored, reference.shown);
      else push("text", at, c);
      i = at + (reference ? reference.stored.length : 1);
    }
  }
  return units;
}

/** What the plain mode shows for a stored text. */
export function plainModeText(stored: string): string {
  return stored.includes("&") ? unitsOf(stored).map((u) => u.shown).join("") : stored;
}

// Characters that may join a neighbour into a reference (`&am` + `p;`).
const REFERENCE_CHARACTER = /[&#A-Za-z0-9;]/;
const REFERENCE_REACH = 32;

// The unit holding shown position `p` (the last one when `p` is the end).
function unitAt(units: Unit[], p: number): number {
  let low = 0;
  let high = units.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (units[mid].shownStart <= p) low = mid;
    else high = mid - 1;
  }
  return low;
}

/** The stored text after the plain mode's text became `edited`. */
export function storedAfterPlainEdit(stored: string, edited: string): string {
  const units = unitsOf(stored);
  const shown = units.map((u) => u.shown).join("");
  if (edited === shown || units.length === 0) return edited === shown ? stored : escapeReferenceStarts(edited, "");

  // A shown position and its stored offset; inside a marker run or a
  // reference the position moves to the unit's start or end.
  const place = (p: number, toEnd: boolean): [number, number] => {
    if (p >= shown.length) return [shown.length, stored.length];
    const u = units[unitAt(units, p)];
    const inside = p - u.shownStart;
    if (u.kind === "text" || u.kind === "tag" || inside === 0) return [p, u.storedStart + inside];
    return toEnd ? [u.shownStart + u.shown.length, u.storedStart + u.stored.length] : [u.shownStart, u.storedStart];
  };
  const joinableAt = (p: number) => units[unitAt(units, p)].kind === "text" && REFERENCE_CHARACTER.test(shown[p]);

  // The changed stretch: from the first changed character to the last (empty
  // for an insertion), widened over neighbouring letters, digits and `&#;`
  // that could join the typed text into a reference.
  const most = Math.min(shown.length, edited.length);
  let prefix = 0;
  while (prefix < most && shown[prefix] === edited[prefix]) prefix++;
  let [start, storedStart] = place(prefix, false);
  let suffix = 0;
  while (suffix < most - start && shown[shown.length - 1 - suffix] === edited[edited.length - 1 - suffix]) suffix++;
  let [end, storedEnd] = place(shown.length - suffix, true);
  for (let n = 0; n < REFERENCE_REACH && start > 0 && joinableAt(start - 1); n++) [start, storedStart] = [start - 1, storedStart - 1];
  for (let n = 0; n < REFERENCE_REACH && end < shown.length && joinableAt(end); n++) [end, storedEnd] = [end + 1, storedEnd + 1];

  const typed = edited.slice(start, edited.length - (shown.length - end));
  const after = stored.slice(storedEnd);
  // Inside a tag the text is shown as stored, so it is written as typed.
  const holder = start < shown.length ? units[unitAt(units, start)] : null;
  const inTag = holder?.kind === "tag" && start > holder.shownStart;
  return stored.slice(0, storedStart) + (inTag ? typed : escapeReferenceStarts(typed, after)) + after;
}
