// Every word typed reaches the chapter file, however the program ends: a few
// tries of each row (the benchmark bench/window_keys_survive.mjs runs 20).
// A web process that dies right after a key may take the last words with
// it; then the reloaded page must name the chapter to check.
import { test } from "node:test";
import assert from "node:assert/strict";
import { ROWS, runRow } from "./keys_survive.mjs";

const TRIES = { k: 2, t: 3, b: 1, w: 2, n: 2 };

for (const row of ROWS) {
  test(row.name, { timeout: 600000 }, async () => {
    const counts = await runRow(row, TRIES[row.key]);
    console.log(`${row.name}: ${JSON.stringify(counts)}`);
    assert.equal(counts.lost, 0, "nothing lost without a word to the writer");
    // Only a dead page may lose words, and only by telling the writer.
    if (row.key !== "n") assert.equal(counts.told, 0);
  });
}

// A machine busy on every core (a build beside, say) delays each key on its
// way into the page, a burst of 26 keys by seconds; the keys typed before
// the request still all arrive. The burner runs only from the keys to the
// outcome of each try, and ends with it.
test("a terminate request right after a burst of keys, with every core busy", { timeout: 600000 }, async () => {
  const counts = await runRow(ROWS.find((row) => row.key === "t"), 3, { burner: { ownSession: true }, longer: 10 });
  console.log(`every core busy: ${JSON.stringify(counts)}`);
  assert.deepEqual(counts, { kept: 3, told: 0, lost: 0 });
});
