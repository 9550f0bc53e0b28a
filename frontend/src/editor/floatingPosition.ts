// Where the selection bubble, the mark popover and the mention menu stand,
// from the screen coordinates of the selection's start. Positions are in page
// coordinates. The text scrolls inside its own region of the window, so each
// position is kept inside that region (the bounds) and marked hidden once the
// caret has scrolled out of it; the editor recomputes them on every scroll.
export interface Caret {
  left: number;
  top: number;
  bottom: number;
}

/** The visible part of the text's scrolling region, in window pixels. */
export interface Bounds {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

export interface FloatingPosition {
  left: number; // the element's horizontal centre
  top: number;
  /** The caret is outside the bounds: the element is not shown. */
  hidden?: boolean;
}

const ASSUMED_WINDOW_WIDTH = 1200;
// Half the bubble's width, and its height with the gap to the line.
const BUBBLE_HALF_WIDTH = 160;
const BUBBLE_RISE = 52;
const BUBBLE_DROP = 8;
const POPOVER_HALF_WIDTH = 150;

function windowWidth(): number {
  return typeof window !== "undefined" && window.innerWidth > 0 ? window.innerWidth : ASSUMED_WINDOW_WIDTH;
}

function scroll(): { x: number; y: number } {
  return typeof window === "undefined" ? { x: 0, y: 0 } : { x: window.scrollX, y: window.scrollY };
}

function wholeWindow(): Bounds {
  return { left: 0, right: windowWidth(), top: -Infinity, bottom: Infinity };
}

/** A centre that keeps an element of the given half width inside the bounds. */
function centreWithin(x: number, halfWidth: number, bounds: Bounds): number {
  const low = bounds.left + halfWidth;
  const high = bounds.right - halfWidth;
  if (high < low) return (bounds.left + bounds.right) / 2;
  return Math.min(Math.max(x, low), high);
}

export function anchorShown(caret: Caret, bounds: Bounds): boolean {
  return caret.bottom > bounds.top && caret.top < bounds.bottom;
}

// Above the line, or under it when the region has no room above.
export function bubblePosition(caret: Caret, bounds: Bounds = wholeWindow()): FloatingPosition {
  const s = scroll();
  const above = caret.top - BUBBLE_RISE;
  const top = above >= bounds.top ? above : caret.bottom + BUBBLE_DROP;
  return {
    left: centreWithin(caret.left, BUBBLE_HALF_WIDTH, bounds) + s.x,
    top: top + s.y,
    hidden: !anchorShown(caret, bounds),
  };
}

// The popover's bottom edge: it stands 12 px above the line.
export function popoverPosition(caret: Caret, bounds: Bounds = wholeWindow()): FloatingPosition {
  const s = scroll();
  return {
    left: centreWithin(caret.left, POPOVER_HALF_WIDTH, bounds) + s.x,
    top: caret.top - 12 + s.y,
    hidden: !anchorShown(caret, bounds),
  };
}

export function mentionMenuPosition(caret: Caret, bounds: Bounds = wholeWindow()): FloatingPosition {
  const s = scroll();
  return {
    left: centreWithin(caret.left, POPOVER_HALF_WIDTH, bounds) + s.x,
    top: caret.bottom + 4 + s.y,
    hidden: !anchorShown(caret, bounds),
  };
}
