// Word counts of snapshots. A snapshot's text never changes, so its count is
// kept with the record itself and computed once.
import { formatLocalDateTime } from "../../model/localTime";
import { wordsOf } from "../../model/documentWords";
import type { Snapshot } from "../../model/records";

const counted = new WeakMap<Snapshot, number>();

export function snapshotWords(snapshot: Snapshot): number {
  let words = counted.get(snapshot);
  if (words === undefined) {
    words = wordsOf(snapshot.content);
    counted.set(snapshot, words);
  }
  return words;
}

/** Local date and time of a record time, as the lists show it. */
export function localTime(iso: string): string {
  return formatLocalDateTime(new Date(iso));
}

/** The newest snapshot by creation time (the earlier list entry on a tie). */
export function newestSnapshot(snapshots: readonly Snapshot[]): Snapshot | undefined {
  let newest: Snapshot | undefined;
  for (const snap of snapshots) if (!newest || snap.createdAt > newest.createdAt) newest = snap;
  return newest;
}
