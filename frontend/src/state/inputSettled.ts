// Keys the shell still delivers after a quit was asked for. The window hands
// the page one key at a time, the next once the page has taken the last, so
// while keys are queued the page sees input again shortly after it finished
// with the previous one. Once it has seen none for a while after the last
// was handled, everything delivered before the request is in the editor
// (and the editor's queued update has run).
const INPUT_EVENTS = ["keydown", "keypress", "keyup", "beforeinput", "input", "compositionend"] as const;

/** Resolves after `quietMs` without input since the last was handled, at the latest after `longestMs`. */
export function inputSettled(quietMs = 100, longestMs = 2000): Promise<void> {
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
