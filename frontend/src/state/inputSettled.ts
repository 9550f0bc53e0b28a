// Keys the shell still delivers after a quit was asked for: once the page has
// had no key or text input for a short while, everything delivered before
// the request has been taken into the editor (and its queued update has run).
const INPUT_EVENTS = ["keydown", "keypress", "beforeinput", "input", "compositionend"] as const;

/** Resolves after `quietMs` without input, at the latest after `longestMs`. */
export function inputSettled(quietMs = 50, longestMs = 1000): Promise<void> {
  return new Promise((done) => {
    const start = performance.now();
    let last = start;
    const seen = () => {
      last = performance.now();
    };
    for (const kind of INPUT_EVENTS) window.addEventListener(kind, seen, true);
    const check = () => {
      const now = performance.now();
      if (now - last < quietMs && now - start < longestMs) {
        setTimeout(check, quietMs - (now - last));
        return;
      }
      for (const kind of INPUT_EVENTS) window.removeEventListener(kind, seen, true);
      done();
    };
    setTimeout(check, quietMs);
  });
}
