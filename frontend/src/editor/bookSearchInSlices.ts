// The whole-book search run beside the page: a slice of documents at a time,
// so that typing, paint and the find bar's own buttons go on while a long
// book is searched, and what has been found shows as it is found.
import { SlicePacer } from "../host/slices";
import type { BookSearch } from "./findReplace";

// What has been found is shown after the first slice, then at most this
// often: each showing renders the find bar's parent again, and showing every
// slice would spend on rendering what searching more would have found.
const SHOW_EVERY_MS = 100;

/**
 * Runs `search` to its end, handing it to `publish` after the first slice,
 * then after a slice when it has not for a while, and once at the end. Once `stillWanted` is false (another term, other options
 * or an edited book took its place) it stops without publishing again and
 * gives false.
 */
export async function searchBookInSlices(
  search: BookSearch,
  publish: (search: BookSearch) => void,
  stillWanted: () => boolean,
  pacer: SlicePacer = new SlicePacer(),
  showEveryMs: number = SHOW_EVERY_MS,
): Promise<boolean> {
  let shownAt = -Infinity;
  while (!search.done) {
    search.step();
    if (pacer.due && !search.done) {
      if (performance.now() - shownAt >= showEveryMs) {
        publish(search);
        shownAt = performance.now();
      }
      await pacer.pause();
      if (!stillWanted()) return false;
    }
  }
  publish(search);
  return true;
}
