// Keys the shell still delivers after a quit was asked for. The window hands
// the page one key at a time, the next once the page has taken the last, so
// keys the window was given may not yet have reached the page. The shell
// says how many keys its view was given since the page loaded; the page
// counts those it took, and waits until it has them all and no input came
// for a moment after the last was handled (its editor update included).
const INPUT_EVENTS = ["keydown", "keypress", "keyup", "beforeinput", "input", "compositionend"] as const;

/** Counts the key presses the page takes from the window, from now on. */
export function countKeys(): { taken: () => number; stop: () => void } {
  let taken = 0;
  // The page itself never makes key events: each one came from the window.
  const count = () => {
    taken += 1;
  };
  window.addEventListener("keydown", count, true);
  return { taken: () => taken, stop: () => window.removeEventListener("keydown", count, true) };
}

/**
 * Resolves once `taken()` has reached `given` (when given) and `quietMs`
 * passed without input since the last was handled. Keys still missing are
 * waited for as long as they keep coming: on a busy machine each one may
 * take a few hundred milliseconds to reach the page. It gives up once
 * `stalledMs` passed without a key while some are missing, and at the
 * latest after `longestMs`, which stays below the shell's own limit.
 */
export function inputSettled(
  given: number | undefined,
  taken: () => number,
  { quietMs = 100, stalledMs = 1500, longestMs = 4000 } = {},
): Promise<void> {
  return new Promise((done) => {
    const start = performance.now();
    let last = start;
    const seen = () => {
      last = performance.now();
      // Stamped again once the event's handling, the editor's included, is over.
      setTimeout(() => (last = performance.now()), 0);
    };
    for (const kind of INPUT_EVENTS) window.addEventListener(kind, seen, true);
    const check = () => {
      const now = performance.now();
      const allTaken = given === undefined || taken() >= given;
      const waiting = allTaken ? now - last < quietMs : now - last < stalledMs;
      if (waiting && now - start < longestMs) {
        setTimeout(check, allTaken ? quietMs - (now - last) : 10);
        return;
      }
      for (const kind of INPUT_EVENTS) window.removeEventListener(kind, seen, true);
      done();
    };
    setTimeout(check, quietMs);
  });
}
