// Long work on the page done in slices, so that input, paint and timers run
// in between.

// A message to a channel of our own comes back as a task of its own, ahead
// of any clamped timer.
export function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

// About one frame's worth of work before the page gets the event loop back.
export const SLICE_MS = 12;

// Tasks posted back to back may be run ahead of painting for seconds (the
// window's engine does so): once this long has passed since the last frame,
// the next slice waits until a frame has been painted.
const FRAME_DUE_MS = 50;

// A hidden window paints no frames; the work then goes on after a while.
const HIDDEN_WAIT_MS = 100;

function afterNextFrame(): Promise<void> {
  if (typeof requestAnimationFrame !== "function") return nextTask();
  return new Promise((resolve) => {
    let done = false;
    const go = () => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      void nextTask().then(resolve);
    };
    const timer = setTimeout(go, HIDDEN_WAIT_MS);
    requestAnimationFrame(go);
  });
}

/**
 * Keeps the time of a piece of work cut into slices: `due` once the current
 * slice has run its time, `pause` to give the event loop back (after a paint
 * when one is due) and start the next slice.
 */
export class SlicePacer {
  private sliceStart = performance.now();
  private framedAt = this.sliceStart;

  constructor(private readonly sliceMs: number = SLICE_MS) {}

  get due(): boolean {
    return performance.now() - this.sliceStart >= this.sliceMs;
  }

  async pause(): Promise<void> {
    if (performance.now() - this.framedAt >= FRAME_DUE_MS) {
      await afterNextFrame();
      this.framedAt = performance.now();
    } else {
      await nextTask();
    }
    this.sliceStart = performance.now();
  }
}
