// Which rows of a long table to render: those in the scroller's view and a
// margin around them. Row heights are fixed minimums, so rows never take
// less room than counted and the rendered rows always cover the view.

export interface RowWindow {
  /** Index of the first rendered row. */
  start: number;
  /** Index after the last rendered row. */
  end: number;
  /** Room of the rows above the first rendered one, in pixels. */
  before: number;
  /** Room of the rows after the last rendered one, in pixels. */
  after: number;
}

/** Running top offsets of rows of the given heights; one entry more than rows (the total last). */
export function rowOffsets(heights: readonly number[]): number[] {
  const offsets = [0];
  for (const height of heights) offsets.push(offsets[offsets.length - 1] + height);
  return offsets;
}

/** The rows from `top` to `top + height`, widened by `margin` rows on each side. */
export function rowWindow(offsets: readonly number[], top: number, height: number, margin: number): RowWindow {
  const count = offsets.length - 1;
  const total = offsets[count];
  // The last row that starts at or above `y` (binary search over the offsets).
  const rowAt = (y: number) => {
    let low = 0;
    let high = count;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (offsets[mid + 1] <= y) low = mid + 1;
      else high = mid;
    }
    return low;
  };
  if (count === 0) return { start: 0, end: 0, before: 0, after: 0 };
  const bottom = top + height;
  const first = Math.min(rowAt(Math.max(0, top)), count - 1);
  let last = Math.min(rowAt(Math.max(0, bottom)), count - 1);
  // A row that starts exactly at the bottom edge is not in view.
  if (last > first && offsets[last] >= bottom) last -= 1;
  const start = Math.max(0, first - margin);
  const end = Math.min(count, last + 1 + margin);
  return { start, end, before: offsets[start], after: total - offsets[end] };
}
