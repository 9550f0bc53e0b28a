// A project folder crafted to bring the program down: a story-bible entry
// nested 100,000 levels deep in its database. The page reopens the active
// project at every start; the load must fail with its reason shown, and the
// program must stay up, rather than die at every start.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { Driver, waitFor } from "./webdriver.mjs";
import { BIN, bodyText, confirmDataRoot, createProject, dataRootDialog, freshHome, startProgram } from "./workspace.mjs";

function running(pid) {
  try {
    return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, "utf8"));
  } catch {
    return false;
  }
}

test("a project whose stored entry nests 100,000 deep shows its load error at start, and the program stays up", { timeout: 180000 }, async () => {
  const { home, env } = freshHome();
  let driver = await startProgram(env);
  try {
    await dataRootDialog(driver);
    await confirmDataRoot(driver);
    const { dirPath } = await createProject(driver);
    // The folder is changed below only once the program that wrote it has
    // ended (ending waits for a save still running).
    const first = driver.programPid();
    await driver.stop();
    await waitFor(() => !running(first), { what: "the first program to end" });

    const deep = "[".repeat(100000) + "]".repeat(100000);
    execFileSync("sqlite3", [join(dirPath, "project.sqlite")], {
      input:
        "INSERT INTO story_entities (id, project_id, type, name, aliases_json, description, fields_json, created_at, updated_at) " +
        `VALUES ('deep', (SELECT id FROM projects LIMIT 1), 'character', '深', '[]', '', '${deep}', 'T', 'T');`,
    });

    for (let start = 1; start <= 2; start++) {
      driver = await Driver.start({ env });
      await driver.newSessionOnceFree(BIN);
      const pid = driver.programPid();
      const alert = await waitFor(() => driver.cmd("GET", "/alert/text").catch(() => null), {
        what: `the load error at start ${start}`,
        timeout: 60000,
      });
      assert.match(alert, /无法加载项目：故事设定“深”的字段数据的嵌套层数超过 512 层/);
      await driver.cmd("POST", "/alert/accept", {});
      // The page goes on after the message: its workspace answers a script.
      await waitFor(() => driver.run(() => document.querySelector(".app-shell") !== null), { what: "the workspace after the message" });
      assert.ok(running(pid), "the program is still running");
      assert.ok((await bodyText(driver)).length > 0, "the page answers");
      await driver.stop();
    }
  } finally {
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
  }
});
