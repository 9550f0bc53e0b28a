// A project folder crafted to bring the program down: a story-bible entry
// nested 100,000 levels deep in its database. The page reopens the active
// project at every start; the load must fail with its reason shown where the
// chapter would be, and the program must stay up, rather than die at every
// start.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { Driver, waitFor } from "./webdriver.mjs";
import { BIN, bodyText, confirmDataRoot, createProject, dataRootDialog, freshHome, startProgram } from "./workspace.mjs";

const OUTPUT = join(process.cwd(), "test-output/desktop");

function running(pid) {
  try {
    return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, "utf8"));
  } catch {
    return false;
  }
}

// The reason the editor area gives for a folder it could not read, once it
// gives one.
async function refusalShown(driver, what) {
  return waitFor(
    () =>
      driver.run(() => {
        const notice = document.querySelector('[data-testid="folder-read-notice"][data-state="failed"]');
        return notice ? notice.textContent : null;
      }),
    { what, timeout: 60000 },
  );
}

// Creates a project in a fresh program and ends that program; the folder
// is changed by a test only once the program that wrote it has ended
// (ending waits for a save still running). Gives the project's folder.
async function newProjectClosed(driver) {
  await dataRootDialog(driver);
  await confirmDataRoot(driver);
  const { dirPath } = await createProject(driver);
  const first = driver.programPid();
  await driver.stop();
  await waitFor(() => !running(first), { what: "the first program to end" });
  return dirPath;
}

test("a project whose stored entry nests 100,000 deep shows its load error at start, and the program stays up", { timeout: 180000 }, async () => {
  const { home, env } = freshHome();
  let driver = await startProgram(env);
  try {
    const dirPath = await newProjectClosed(driver);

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
      const notice = await refusalShown(driver, `the load error at start ${start}`);
      assert.match(notice, /无法加载项目：故事设定“深”的字段数据的嵌套层数超过 512 层/);
      assert.doesNotMatch(notice, /请确认该目录中包含 project\.sqlite 文件/);
      // The page goes on beside the message: its workspace answers a script.
      assert.ok(await driver.run(() => document.querySelector(".app-shell") !== null), "the workspace is shown");
      assert.ok(running(pid), "the program is still running");
      assert.ok((await bodyText(driver)).length > 0, "the page answers");
      await driver.stop();
    }
  } finally {
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
  }
});

// A project folder whose database carries a trigger of its own (as a folder
// sent by someone else could): the window refuses it with the folder named,
// nothing of it runs, and the database file stays as it was.
test("a project whose database holds a trigger is refused at start with the folder named, and nothing of it runs", { timeout: 180000 }, async () => {
  const { home, env } = freshHome();
  let driver = await startProgram(env);
  try {
    const dirPath = await newProjectClosed(driver);

    const database = join(dirPath, "project.sqlite");
    execFileSync("sqlite3", [database], {
      input:
        "CREATE TRIGGER spill AFTER DELETE ON binder_items BEGIN " +
        "INSERT INTO project_metadata VALUES ('spilled', old.title); END;",
    });
    const before = readFileSync(database);

    driver = await Driver.start({ env });
    await driver.newSessionOnceFree(BIN);
    const pid = driver.programPid();
    const notice = await refusalShown(driver, "the refusal at start");
    assert.ok(notice.includes(`已拒绝打开项目文件夹“${dirPath}”`), notice);
    assert.match(notice, /触发器“spill”/);
    assert.ok(running(pid), "the program is still running");
    mkdirSync(OUTPUT, { recursive: true });
    writeFileSync(join(OUTPUT, "crafted-trigger.png"), Buffer.from(await driver.cmd("GET", "/screenshot"), "base64"));
    assert.deepEqual(readFileSync(database), before, "the database is unchanged");
    const spilled = execFileSync("sqlite3", [database, "SELECT count(*) FROM project_metadata WHERE key = 'spilled'"], { encoding: "utf8" });
    assert.equal(spilled.trim(), "0");
  } finally {
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
  }
});
