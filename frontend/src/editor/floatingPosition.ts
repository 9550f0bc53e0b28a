// Where the selection bubble, the mark popover and the mention menu stand,
// from the screen coordinates of the selection's start. Positions are in page
// coordinates, so the elements stay at the text when the window scrolls.
export interface Caret {
  left: number;
  top: number;
  bottom: number;
}

export interface FloatingPosition {
  left: number; // the element's horizontal centre
  top: number;
}

const ASSUMED_WINDOW_WIDTH = 1200;

function windowWidth(): number {
  return typeof window !== "undefined" && window.innerWidth > 0 ? window.innerWidth : ASSUMED_WINDOW_WIDTH;
}

function scroll(): { x: number; y: number } {
  return typeof window === "undefined" ? { x: 0, y: 0 } : { x: window.scrollX, y: window.scrollY };
}

export function bubblePosition(caret: Caret): FloatingPosition {
  const s = scroll();
  return { left: Math.min(caret.left, windowWidth() - 320) + s.x, top: caret.top - 52 + s.y };
}

function clampedCentre(x: number): number {
  return Math.min(Math.max(x, 150), windowWidth() - 200);
}

// The popover's bottom edge: it stands 12 px above the line.
export function popoverPosition(caret: Caret): FloatingPosition {
  const s = scroll();
  return { left: clampedCentre(caret.left) + s.x, top: caret.top - 12 + s.y };
}

export function mentionMenuPosition(caret: Caret): FloatingPosition {
  const s = scroll();
  return { left: clampedCentre(caret.left) + s.x, top: caret.bottom + 4 + s.y };
}
