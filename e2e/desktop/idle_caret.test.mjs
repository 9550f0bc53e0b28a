// The writer resting with the caret in a chapter, in the real window with
// real X pointer events: with the desktop's cursor blink turned off the
// program goes as quiet as with nothing focused.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { wakeupsPerSecond } from "./processes.mjs";
import { waitFor } from "./webdriver.mjs";
import { BIN, clickIntoChapter, freshHome, startProgram } from "./workspace.mjs";

const GENERATOR = join(dirname(BIN), "bench/gen_large_project");
const ONE_CHAPTER = ["--volumes", "1", "--units-per-volume", "1", "--chapters-per-unit", "1", "--notes", "0", "--entities", "0"];
// A page drawn on every display frame wakes the program's threads hundreds
// of times a second; at rest they wake a few dozen times.
const AT_REST = 80;
const xdotool = (...args) => execFileSync("xdotool", args.map(String), { encoding: "utf8" });

// Waits until the program wakes fewer than AT_REST times a second over two
// seconds; the wake-ups of the last try if it never does.
async function quiet(pid, what) {
  let last;
  await waitFor(async () => (last = await wakeupsPerSecond(pid, 2)) < AT_REST, { what, timeout: 30000 }).catch(() => {});
  return last;
}

test("with the cursor blink off, the caret resting in a chapter after the pointer moved is as quiet as no focus", { timeout: 180000 }, async () => {
  const { home, env } = freshHome();
  mkdirSync(join(env.XDG_CONFIG_HOME, "gtk-3.0"), { recursive: true });
  writeFileSync(join(env.XDG_CONFIG_HOME, "gtk-3.0/settings.ini"), "[Settings]\ngtk-cursor-blink=false\n");
  const root = mkdtempSync("/tmp/quillora-idle-caret.");
  const dirPath = join(root, "一章");
  execFileSync(GENERATOR, ["--out", dirPath, ...ONE_CHAPTER], { stdio: "ignore" });
  const { id, title } = JSON.parse(readFileSync(join(dirPath, "project.json"), "utf8"));
  const driver = await startProgram(env);
  try {
    await driver.run(
      (book, dataRoot) => {
        localStorage.setItem("scrivetaidwel.mvp.library", JSON.stringify({ activeProjectId: book.id, projects: [book] }));
        localStorage.setItem("scrivetaidwel.data.root", dataRoot);
        localStorage.setItem("scrivetaidwel.data.root.confirmed", "true");
        localStorage.setItem("scrivetaidwel.onboarding.completed", "true");
      },
      { id, title, dirPath, updatedAt: "2000-01-01T00:00:00.000Z" },
      root,
    );
    await driver.cmd("POST", "/refresh", {});
    await waitFor(() => driver.run(() => (document.querySelector(".editor-pane .ProseMirror")?.textContent.length ?? 0) > 100), {
      what: "the chapter",
    });
    const pid = driver.programPid();
    const unfocused = await quiet(pid, "the program at rest with nothing focused");
    assert.ok(unfocused < AT_REST, `nothing focused: ${unfocused} wake-ups/s`);

    // The caret put in the chapter by a click, then the pointer moved
    // aside within the window, as a writer's hand leaves the mouse.
    const { win, x, y } = await clickIntoChapter(driver, 4);
    xdotool("mousemove", "--window", win.id, x + 200, y + 120);
    const caret = await quiet(pid, "the program at rest with the caret in the chapter");
    assert.ok(caret < AT_REST, `caret at rest: ${caret} wake-ups/s, nothing focused: ${unfocused}/s`);
  } finally {
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
    rmSync(root, { recursive: true, force: true });
  }
});
