// First start in the real window, in a home of its own: the data-root
// dialog suggests a folder, confirming prepares it on disk, and the dialog
// does not come back at the next start.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, rmSync, statSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { DATA_ROOT_HEADING, bodyText, confirmDataRoot, dataRootDialog, freshHome, startProgram } from "./workspace.mjs";

const storedRoot = (driver) =>
  driver.run(() => [localStorage.getItem("scrivetaidwel.data.root"), localStorage.getItem("scrivetaidwel.data.root.confirmed")]);

test("the first start asks for a data root; the confirmed one is prepared and remembered", { timeout: 120000 }, async () => {
  const { home, env } = freshHome();
  mkdirSync(join(home, "Documents"));
  const suggested = join(home, "Documents", "Quillora", "Projects");
  try {
    let driver = await startProgram(env);
    try {
      assert.equal(await dataRootDialog(driver), suggested);
      assert.ok((await bodyText(driver)).includes(DATA_ROOT_HEADING));
      assert.deepEqual(await storedRoot(driver), [null, null]);
      // Suggesting already makes the folder; take it away so that only
      // confirming can bring it back.
      rmSync(suggested, { recursive: true });
      await confirmDataRoot(driver);
      assert.ok(statSync(suggested).isDirectory(), "confirming prepared the folder on disk");
      assert.deepEqual(await storedRoot(driver), [suggested, "true"]);
    } finally {
      await driver.stop();
    }

    driver = await startProgram(env);
    try {
      await sleep(1000); // the start-up check runs as the workspace mounts
      assert.ok(!(await bodyText(driver)).includes(DATA_ROOT_HEADING), "no dialog at the next start");
      assert.deepEqual(await storedRoot(driver), [suggested, "true"]);
    } finally {
      await driver.stop();
    }
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
