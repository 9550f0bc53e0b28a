// Turns a stream of "something changed" requests into few redraws: the first
// request after a quiet spell redraws on the next animation frame, later
// ones wait until `intervalMs` have passed since the last redraw. Each
// redraw reads the latest state, so nothing requested is ever left unshown.

export interface PacedRefresh {
  request(): void;
  cancel(): void;
}

export function pacedRefresh(refresh: () => void, intervalMs: number): PacedRefresh {
  let frame = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let lastRefresh = -Infinity;

  const onFrame = () => {
    frame = 0;
    lastRefresh = performance.now();
    refresh();
  };
  const onTimer = () => {
    timer = undefined;
    frame = requestAnimationFrame(onFrame);
  };

  return {
    request() {
      if (frame !== 0 || timer !== undefined) return;
      const wait = lastRefresh + intervalMs - performance.now();
      if (wait <= 0) frame = requestAnimationFrame(onFrame);
      else timer = setTimeout(onTimer, wait);
    },
    cancel() {
      if (frame !== 0) cancelAnimationFrame(frame);
      if (timer !== undefined) clearTimeout(timer);
      frame = 0;
      timer = undefined;
    },
  };
}
