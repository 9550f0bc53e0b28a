// A folder book is read from its folder at start before its texts can be
// edited: keys typed into the real window while the long book is read
// never cost a chapter its text, and a folder that cannot be read is left
// as it was. One start of each kind (START_READING_RUNS=N makes it N
// starts with the folder in place).
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  changedFiles,
  countReadingKeys,
  prepareBook,
  removeBook,
  startAndType,
  startWithFolderAway,
  storeLibrary,
} from "./start_reading.mjs";

const RUNS = Number(process.env.START_READING_RUNS ?? 1);

test("keys typed while the long book is read at start", { timeout: 1800000 }, async (t) => {
  const book = prepareBook();
  try {
    await storeLibrary(book);

    await t.test("the chapter keeps the folder's whole text, with every key the editor took", async () => {
      for (let attempt = 0; attempt < RUNS; attempt++) {
        const run = await startAndType(book, attempt);
        console.log(`start ${attempt + 1}: ${run.typed} keys typed until the text was seen, ${run.taken} in the editor`);
        assert.ok(run.typed > 0, "keys were typed while the book was read");
        assert.equal(run.told, false, "no message stood over the window");
        const changed = changedFiles(run.before, run.after);
        assert.equal(changed.length, 1, `one chapter changed: ${changed.map(([p]) => p).join(", ")}`);
        const [, was, now] = changed[0];
        // The file holds its whole text as before, the marker, and exactly
        // the reading keys the editor showed (those of earlier starts too).
        const withoutKeys = (text) => text.replace(/[qz]/g, "");
        assert.equal(withoutKeys(now.replace(run.marker, "")), withoutKeys(was));
        assert.equal(countReadingKeys(now), run.taken);
        // No key typed before the text was there is in it; only some typed
        // after it, before the test saw the text, can be.
        const takenNow = run.taken - countReadingKeys(was);
        assert.ok(takenNow >= 0 && takenNow <= run.typed);
      }
    });

    await t.test("a folder renamed before the start is left as it was", async () => {
      const run = await startWithFolderAway(book);
      console.log(`${run.typed} keys typed before the page said the folder cannot be read`);
      assert.ok(run.typed > 0);
      assert.match(run.failed.text, /无法读取/);
      assert.match(run.failed.text, /重新读取/);
      assert.equal(run.told, false);
      assert.deepEqual(changedFiles(run.before, run.after), []);
    });
  } finally {
    removeBook(book);
  }
});
