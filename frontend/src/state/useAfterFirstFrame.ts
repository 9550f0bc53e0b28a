// Progressive rendering of long lists: a view shows what fits on screen in
// its first frame and the rest from the task after that frame, so the
// writer's click is answered by a picture before hundreds of rows are built.
import { startTransition, useEffect, useState } from "react";

/**
 * False while `key` is first shown, true from the task after the frame that
 * showed it. A new key starts over. The late render is a transition, so a
 * key or click that comes first is handled first.
 */
export function useAfterFirstFrame(key: unknown = null): boolean {
  const [readyFor, setReadyFor] = useState<{ key: unknown } | null>(null);
  const ready = readyFor !== null && Object.is(readyFor.key, key);
  useEffect(() => {
    if (ready) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => startTransition(() => setReadyFor({ key })), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [key, ready]);
  return ready;
}
