// The plot board and the outline table in the real window: a card dragged
// on the board and a status changed in the table reach project.sqlite after
// the save, the renumbered chapter files replace the old ones on disk, and
// screenshots of both views with the sample project at two window widths.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join, relative } from "node:path";
import { Driver, waitFor } from "./webdriver.mjs";
import { confirmDataRoot, createProject, dataRootDialog, filesUnder, showView } from "./workspace.mjs";

const BIN = process.env.QUILLORA_BIN;
const OUTPUT = join(import.meta.dirname, "../../test-output/desktop");
let driver;

before(async () => {
  driver = await Driver.start();
  await driver.newSession(BIN);
  await waitFor(() => driver.run(() => document.querySelector(".app-shell") !== null), { what: "the workspace" });
  await driver.run(() => localStorage.setItem("scrivetaidwel.onboarding.completed", "true"));
  await driver.cmd("POST", "/refresh", {});
  await waitFor(() => driver.run(() => document.querySelector(".app-shell") !== null), { what: "the reloaded workspace" });
});

after(async () => {
  await driver?.stop();
});

function rows(file, sql) {
  const script = "import sqlite3,sys,json; c=sqlite3.connect(sys.argv[1]); print(json.dumps(c.execute(sys.argv[2]).fetchall()))";
  const run = spawnSync("python3", ["-c", script, file, sql], { encoding: "utf8" });
  assert.equal(run.status, 0, run.stderr);
  return JSON.parse(run.stdout);
}

const cardIds = () => driver.run(() => [...document.querySelectorAll(".plot-card")].map((c) => c.id.slice(5)));

/** Saves with the top bar's button and waits until `query` on the database gives `expected`. */
async function saveUntil(db, query, expected) {
  await driver.run(() => document.querySelector('[title="保存本地项目 (Ctrl+S)"]').click());
  const want = JSON.stringify(expected);
  await waitFor(() => JSON.stringify(rows(db, query)) === want, { what: `${query} to give ${want}`, timeout: 15000 }).catch(() => {});
  assert.deepEqual(rows(db, query), expected);
}

async function screenshot(name) {
  mkdirSync(OUTPUT, { recursive: true });
  const png = await driver.cmd("GET", "/screenshot");
  writeFileSync(join(OUTPUT, `${name}.png`), Buffer.from(png, "base64"));
}

test("a dragged card and a status changed in the table reach project.sqlite", { timeout: 180000 }, async () => {
  await dataRootDialog(driver);
  await confirmDataRoot(driver);
  const { dirPath } = await createProject(driver);
  const db = join(dirPath, "project.sqlite");

  await showView(driver, "剧情板");
  await waitFor(async () => (await cardIds()).length === 2, { what: "the template's unit and chapter on the board" });
  await driver.run(() => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "新建章节").click());
  await waitFor(async () => (await cardIds()).length === 3, { what: "the added chapter's card" });
  const [unit, first, added] = await cardIds();

  // The window's own drag events: the added chapter dragged over the unit's card, then released.
  await driver.run(
    (from, over) => {
      const data = new DataTransfer();
      const fire = (id, type) =>
        document.getElementById("card-" + id).dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));
      fire(from, "dragstart");
      fire(over, "dragenter");
      fire(over, "dragover");
      fire(from, "dragend");
    },
    added,
    unit,
  );
  // Dropped before the unit's card, the chapter becomes the unit's first.
  await waitFor(async () => (await cardIds()).join() === [unit, added, first].join(), { what: "the new board order" });
  await saveUntil(db, "SELECT id, parent_id, sort_order FROM binder_items WHERE type = 'chapter' ORDER BY sort_order", [
    [added, unit, 1],
    [first, unit, 2],
  ]);
  // Renumbered chapters keep one file each, under their new numbers.
  const chapters = filesUnder(join(dirPath, "manuscript")).map((f) => relative(dirPath, f)).filter((f) => f.includes("章_"));
  assert.equal(chapters.length, 2, chapters.join(", "));

  await showView(driver, "大纲表");
  await waitFor(() => driver.run(() => document.querySelectorAll(".outline-row").length === 3), { what: "the outline rows" });
  await driver.run((id) => {
    const select = document.querySelector(`.outline-row[data-item-id="${id}"] .cell-status select`);
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, "done");
    select.dispatchEvent(new Event("change", { bubbles: true }));
  }, first);
  await saveUntil(db, `SELECT status FROM binder_items WHERE id = '${first}'`, [["done"]]);
});

test("the board and the outline table with the sample project, at 1280 and 760 pixels", { timeout: 120000 }, async () => {
  // The import's message would wait for a person.
  await driver.run(() => {
    window.alert = () => {};
    [...document.querySelectorAll("button")].find((b) => b.textContent.includes("导入示例")).click();
  });
  await waitFor(() => driver.run(() => document.querySelector(".project-title")?.textContent.includes("vade")), { what: "the sample project" });
  for (const width of [1280, 760]) {
    const rect = await driver.cmd("POST", "/window/rect", { width, height: 820 });
    for (const [label, ready, name] of [
      ["剧情板", "#card-sample-ch-1", "board"],
      ["大纲表", ".outline-row", "outline"],
    ]) {
      await showView(driver, label);
      await waitFor(() => driver.run((sel) => document.querySelector(sel) !== null, ready), { what: label });
      await screenshot(`${name}-${width}-shown-at-${rect.width}`);
    }
  }
});
