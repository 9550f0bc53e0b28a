// The generated 500-chapter book on the board in the real window: the cards
// follow the binder's reading order (each unit, then its chapters), and two
// drags, a chapter into the next unit and a unit to the front of its
// volume, reach the folder through the save: only the items the moves
// touched are renumbered, the files follow their items, and no emptied
// folder is left behind.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { waitFor } from "./webdriver.mjs";
import { BIN, endProgramsOf, freshHome, startProgram } from "./workspace.mjs";

const OUTPUT = join(import.meta.dirname, "../../test-output/desktop");
const GENERATOR = join(dirname(BIN), "bench/gen_large_project");

function rows(file, sql) {
  const script = "import sqlite3,sys,json; c=sqlite3.connect(sys.argv[1]); print(json.dumps(c.execute(sys.argv[2]).fetchall()))";
  const run = spawnSync("python3", ["-c", script, file, sql], { encoding: "utf8" });
  assert.equal(run.status, 0, run.stderr);
  return JSON.parse(run.stdout);
}

/** Units and chapters depth first, each parent's children by their numbers: the order the book is read in. */
function readingOrder(binder) {
  const children = (id) =>
    binder.filter((i) => i.parentId === id && i.type !== "note").sort((a, b) => a.sortOrder - b.sortOrder);
  const walk = (id) => children(id).flatMap((i) => [...(i.type === "volume" ? [] : [i.id]), ...walk(i.id)]);
  return walk(null);
}

/** Every folder below `dir` that holds nothing, relative to `root`. */
function emptyFolders(dir, root = dir) {
  const entries = readdirSync(dir, { withFileTypes: true });
  const below = entries.filter((e) => e.isDirectory()).flatMap((e) => emptyFolders(join(dir, e.name), root));
  return entries.length === 0 ? [relative(root, dir), ...below] : below;
}

const drag = (driver, from, over) =>
  driver.run(
    (a, b) => {
      const data = new DataTransfer();
      const fire = (id, type) =>
        document.getElementById("card-" + id).dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));
      fire(a, "dragstart");
      fire(b, "dragenter");
      fire(b, "dragover");
      fire(a, "dragend");
    },
    from,
    over,
  );

const cardIds = (driver) => driver.run(() => [...document.querySelectorAll(".plot-card")].map((c) => c.id.slice(5)));

test("the generated book on the board in reading order; drags renumber only what they move", { timeout: 600000 }, async () => {
  const root = mkdtempSync("/tmp/quillora-board-order.");
  const dirPath = join(root, "基准长篇");
  const made = spawnSync(GENERATOR, ["--out", dirPath], { encoding: "utf8" });
  assert.equal(made.status, 0, made.stderr);
  const state = JSON.parse(readFileSync(join(dirPath, "project.json"), "utf8"));
  const reading = readingOrder(state.binder);
  const byId = new Map(state.binder.map((i) => [i.id, i]));
  const db = join(dirPath, "project.sqlite");
  const places = () => new Map(rows(db, "SELECT id, parent_id, sort_order FROM binder_items").map(([id, ...place]) => [id, place.join(":")]));
  const before = places();

  const { home, env } = freshHome();
  const driver = await startProgram(env);
  try {
    // A confirmed data root and a library whose one project names the folder;
    // its old time lets the folder's state win.
    await driver.run(
      (dataRoot, id, dir) => {
        localStorage.setItem("scrivetaidwel.data.root", dataRoot);
        localStorage.setItem("scrivetaidwel.data.root.confirmed", "true");
        localStorage.setItem("scrivetaidwel.onboarding.completed", "true");
        const project = { id, title: "", dirPath: dir, updatedAt: "2000-01-01T00:00:00.000Z", binder: [], documents: [], selectedItemId: "ch-1" };
        localStorage.setItem("scrivetaidwel.mvp.library", JSON.stringify({ activeProjectId: id, projects: [project] }));
      },
      root,
      state.id,
      dirPath,
    );
    await driver.cmd("POST", "/refresh", {});
    await waitFor(() => driver.run(() => (document.querySelector(".editor-pane .ProseMirror")?.textContent.length ?? 0) > 1000), {
      what: "the book loaded from its folder",
      timeout: 120000,
    });
    await driver.run(() => {
      document.querySelector(".view-switch .planning > button").click();
      [...document.querySelectorAll(".planning-menu button")].find((b) => b.textContent.includes("剧情板")).click();
    });
    await waitFor(async () => (await cardIds(driver)).length === reading.length, { what: "every card on the board", timeout: 60000 });
    assert.deepEqual(await cardIds(driver), reading);
    const [unit1, unit2, unit3] = reading.filter((id) => byId.get(id).type === "scene");
    const screenshot = async (name, cardId) => {
      // Scrolls what scrolls the board (the pane, or else the page), as the writer's wheel would.
      await driver.run((id) => {
        const card = document.getElementById("card-" + id);
        let scroller = card.parentElement;
        while (scroller && !(/auto|scroll/.test(getComputedStyle(scroller).overflowY) && scroller.scrollHeight > scroller.clientHeight))
          scroller = scroller.parentElement;
        scroller ??= document.scrollingElement;
        const top = scroller === document.scrollingElement ? 0 : scroller.getBoundingClientRect().top;
        scroller.scrollTop += card.getBoundingClientRect().top - top - 200;
      }, cardId);
      // The cards that scrolled into view are drawn on the next frames.
      await new Promise((resolve) => setTimeout(resolve, 1000));
      mkdirSync(OUTPUT, { recursive: true });
      writeFileSync(join(OUTPUT, `${name}.png`), Buffer.from(await driver.cmd("GET", "/screenshot"), "base64"));
    };
    await screenshot("board-reading-order", reading[0]);
    await screenshot("board-reading-order-second-unit", unit2);

    // A chapter of the first unit dropped among the second unit's chapters,
    // then the first volume's third unit dropped on the first unit's card.
    const secondUnitChapters = reading.filter((id) => byId.get(id).parentId === unit2);
    const moved = reading.filter((id) => byId.get(id).parentId === unit1)[2];
    const over = secondUnitChapters[4];
    await drag(driver, moved, over);
    await waitFor(async () => (await cardIds(driver)).indexOf(moved) === (await cardIds(driver)).indexOf(over) + 1, { what: "the chapter after the one it was dropped on" });
    await drag(driver, unit3, unit1);
    await waitFor(async () => (await cardIds(driver))[0] === unit3, { what: "the third unit first" });

    const expected = new Map(before);
    expected.set(moved, `${unit2}:6`);
    secondUnitChapters.slice(5).forEach((id, k) => expected.set(id, `${unit2}:${7 + k}`));
    const volume = byId.get(unit1).parentId;
    expected.set(unit3, `${volume}:1`).set(unit1, `${volume}:2`).set(unit2, `${volume}:3`);
    await driver.run(() => document.querySelector('[title="保存本地项目 (Ctrl+S)"]').click());
    await waitFor(() => JSON.stringify([...places()]) === JSON.stringify([...expected]), { what: "the moves in project.sqlite", timeout: 120000 }).catch(() => {});
    assert.deepEqual(places(), expected);
    await screenshot("board-after-drags", moved);

    // The files follow their items; the old unit folders went with their last file.
    const manuscript = join(dirPath, "manuscript");
    const title = (id) => byId.get(id).title;
    await waitFor(() => emptyFolders(manuscript).length === 0, { what: "no empty folder", timeout: 60000 }).catch(() => {});
    assert.deepEqual(emptyFolders(manuscript), []);
    const volumeFolder = readdirSync(manuscript).find((name) => name.startsWith(`卷_${byId.get(volume).sortOrder}_`));
    const unitFolders = readdirSync(join(manuscript, volumeFolder)).sort();
    assert.deepEqual(unitFolders.slice(0, 3), [`单元_1_${title(unit3)}`, `单元_2_${title(unit1)}`, `单元_3_${title(unit2)}`]);
    assert.deepEqual(
      readdirSync(join(manuscript, volumeFolder, `单元_3_${title(unit2)}`)).filter((f) => f.startsWith("章_6_") || f.startsWith("章_11_")).sort(),
      [`章_11_${title(secondUnitChapters.at(-1))}.md`, `章_6_${title(moved)}.md`],
    );
    const files = readdirSync(manuscript, { recursive: true }).filter((f) => f.endsWith(".md"));
    assert.equal(files.length, reading.filter((id) => byId.get(id).type === "chapter").length);
  } finally {
    await driver.stop();
    endProgramsOf(home);
    rmSync(home, { recursive: true, force: true });
    rmSync(root, { recursive: true, force: true });
  }
});
