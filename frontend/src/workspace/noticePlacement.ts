// Where a notice stands while a dialog is open: beside the dialog, never over
// it. Below it when the window has room there, else on the wider side, else
// above it; with no dialog, in its own corner (the style sheet's place).
import type { CSSProperties } from "react";

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

const GAP = 8;
// The least room a notice of one or two lines needs.
const MIN_HEIGHT = 44;
const MIN_WIDTH = 200;

export function noticePlacement(dialog: Box | null, windowWidth: number, windowHeight: number): CSSProperties {
  if (!dialog) return {};
  const below = windowHeight - dialog.bottom - 2 * GAP;
  const above = dialog.top - 2 * GAP;
  const rightSide = windowWidth - dialog.right - 2 * GAP;
  const leftSide = dialog.left - 2 * GAP;
  const across = { left: GAP, right: GAP, maxWidth: "none" };
  if (below >= MIN_HEIGHT) return { ...across, top: "auto", bottom: GAP, maxHeight: below };
  if (Math.max(rightSide, leftSide) >= MIN_WIDTH) {
    const side = rightSide >= leftSide ? { right: GAP, left: "auto" } : { left: GAP, right: "auto" };
    return { ...side, top: "auto", bottom: GAP, maxWidth: Math.max(rightSide, leftSide) };
  }
  if (above >= MIN_HEIGHT) return { ...across, top: GAP, bottom: "auto", maxHeight: above };
  return { ...across, top: "auto", bottom: GAP };
}

/** The box of the topmost open modal dialog on the page, if any. */
export function openDialogBox(doc: Document): Box | null {
  const dialogs = [...doc.querySelectorAll('[role="dialog"][aria-modal="true"]')];
  const shown = dialogs.map((d) => d.getBoundingClientRect()).filter((r) => r.width > 0 && r.height > 0);
  const last = shown.at(-1);
  return last ? { left: last.left, top: last.top, right: last.right, bottom: last.bottom } : null;
}
