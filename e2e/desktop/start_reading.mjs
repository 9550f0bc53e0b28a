// Keys typed while a folder book is read at start: real X key events into
// the real window from the moment it maps until the long book's text is
// shown (or its folder is found unreadable), then a marker. The chapter
// files are the judge. Shared by the desktop test and a longer run
// (START_READING_RUNS).
//
// The long book is made active in the page's stored library by the program
// itself (a first run opens it and writes the library as the page stores
// it: the folder book without its texts); every later start is measured.
import { execFileSync } from "node:child_process";
import { readFileSync, renameSync, rmSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { waitFor } from "./webdriver.mjs";
import { freshHome, markdownFiles } from "./workspace.mjs";
import { findWindows, mapState } from "./x11.mjs";
import { isRunning, makeBigBook, runWithPageScript } from "./soak.mjs";

const xdotool = (...args) => execFileSync("xdotool", args.map(String), { encoding: "utf8" });

// With START_READING_SHOTS set to a folder, the window is photographed
// while the book is being read and when its folder cannot be read.
function photograph(win, name) {
  const dir = process.env.START_READING_SHOTS;
  if (dir) execFileSync("import", ["-window", win.id, join(dir, name)]);
}

// Keys typed while the book is read: letters the generated book does not
// hold, so that every one the editor took can be counted in its text.
export const READING_KEYS = "qz";
const countReadingKeys = (text) => [...text].filter((c) => READING_KEYS.includes(c)).length;

// The page script. First load: the long book becomes the library's only
// project (a bare entry) and the page reloads. Second load: the page reads
// the folder and writes the library as it stores it, then says "READ
// stored". Every later load (a measured start): says "READ shown" once the
// chapter's text is there (the caret put at its end), "READ failed" when
// the folder cannot be read, and "READ count N" with the reading keys the
// editor holds whenever that changes. Nothing stands over the window.
function pageScript({ root, book }) {
  return `(async () => {
  window.alert = (text) => console.log("READ told " + JSON.stringify(String(text)));
  const LIBRARY = "scrivetaidwel.mvp.library";
  const book = ${JSON.stringify(book)};
  const until = async (check, what) => {
    for (const stop = Date.now() + 300000; !check(); await new Promise((r) => setTimeout(r, 10)))
      if (Date.now() > stop) throw new Error("timed out waiting for " + what);
  };
  const pane = () => document.querySelector(".editor-pane .ProseMirror");
  const shown = () => pane()?.editor && pane().textContent.length > 1000;
  try {
    const phase = localStorage.getItem("read.phase");
    if (phase === null) {
      localStorage.setItem("scrivetaidwel.data.root", ${JSON.stringify(root)});
      localStorage.setItem("scrivetaidwel.data.root.confirmed", "true");
      localStorage.setItem("scrivetaidwel.onboarding.completed", "true");
      const entry = { id: book.id, title: "", dirPath: book.dirPath, updatedAt: "2000-01-01T00:00:00.000Z", binder: [], documents: [], selectedItemId: null };
      localStorage.setItem(LIBRARY, JSON.stringify({ activeProjectId: book.id, projects: [entry] }));
      localStorage.setItem("read.phase", "set up");
      if (document.readyState !== "complete") await new Promise((r) => addEventListener("load", r, { once: true }));
      location.reload();
      return;
    }
    if (phase === "set up") {
      await until(shown, "the book read for the first time");
      await window.__quilloraFlushBeforeQuit();
      localStorage.setItem("read.phase", "stored");
      console.log("READ stored " + JSON.stringify({ chapters: document.querySelectorAll(".binder-row.type-chapter").length }));
      return;
    }
    const notice = (state) => document.querySelector('[data-testid="folder-read-notice"][data-state="' + state + '"]');
    const failed = () => notice("failed");
    await until(() => shown() || failed() || notice("reading"), "the page");
    if (notice("reading")) console.log("READ reading " + JSON.stringify({ text: notice("reading").innerText }));
    await until(() => shown() || failed(), "the book's text or the folder's failure");
    if (failed()) return void console.log("READ failed " + JSON.stringify({ text: failed().innerText }));
    pane().editor.commands.focus("end");
    console.log("READ shown " + JSON.stringify({ title: document.querySelector("input.manuscript-title")?.value ?? "" }));
    const keys = ${JSON.stringify(READING_KEYS)};
    let said = -1;
    setInterval(() => {
      const n = [...(pane()?.textContent ?? "")].filter((c) => keys.includes(c)).length;
      if (n !== said) console.log("READ count " + JSON.stringify({ n }));
      said = n;
    }, 100);
  } catch (error) {
    console.log("READ broken " + (error && error.message ? error.message : error));
  }
})();`;
}

// The last "READ <word> {json}" line of the output, parsed.
function said(output, word) {
  const lines = output().split("\n").filter((l) => l.includes(`READ ${word} `));
  if (lines.length === 0) return null;
  const last = lines.at(-1);
  return JSON.parse(last.slice(last.indexOf(`READ ${word} `) + `READ ${word} `.length));
}

const chapterTexts = (dirPath) => new Map(markdownFiles(dirPath).map((f) => [f, readFileSync(f, "utf8")]));

/** The generated long book in a data root of its own, with its chapter files as they are. */
export function prepareBook() {
  const made = makeBigBook();
  const texts = chapterTexts(made.big.dirPath);
  for (const text of texts.values()) if (countReadingKeys(text) > 0) throw new Error("the book holds a reading key");
  return { ...made, home: freshHome() };
}

// Runs the program with the page script until `whileRunning` is done, then
// asks it to quit (the usual flush) and waits for its end.
async function runProgram(book, whileRunning) {
  const { env } = book.home;
  let result;
  await runWithPageScript({
    script: pageScript({ root: book.root, book: { id: book.big.id, dirPath: book.big.dirPath } }),
    env,
    timeout: 300000,
    whileRunning: async (pid, output) => {
      const broken = () => {
        if (output().includes("READ broken")) throw new Error(`the page script failed: ${output()}`);
        if (!isRunning(pid)) throw new Error(`the program ended: ${output()}`);
      };
      try {
        result = await whileRunning(pid, output, broken);
      } finally {
        if (isRunning(pid)) process.kill(pid, "SIGTERM");
      }
    },
  });
  return result;
}

/** The first run: the program reads the book and stores the library as the page keeps it. */
export async function storeLibrary(book) {
  const stored = await runProgram(book, (pid, output, broken) =>
    waitFor(() => (broken(), said(output, "stored")), { what: "the library stored", timeout: 240000, interval: 50 }),
  );
  if (!(stored.chapters > 10)) throw new Error(`the long book was not read: ${JSON.stringify(stored)}`);
}

// The window as soon as it maps. An X connection refused while the
// program starts (the server busy with its first clients) is asked again.
async function mappedWindow(broken) {
  return waitFor(
    () => {
      broken();
      try {
        const [win] = findWindows("Quillora");
        return win && mapState(win.id) === "IsViewable" ? win : null;
      } catch {
        return null;
      }
    },
    { what: "the window to map", timeout: 60000, interval: 20 },
  );
}

// Types the reading keys into the window, a pair at a time, until `done`
// holds (two minutes at most); gives the number of keys typed.
async function typeUntil(win, done, output) {
  xdotool("windowfocus", win.id);
  let typed = 0;
  for (const stop = Date.now() + Number(process.env.START_READING_WAIT ?? 120000); !done(); ) {
    if (Date.now() > stop) {
      photograph(win, "stuck.png");
      throw new Error(`the page did not get there : ${output()}`);
    }
    xdotool("type", "--delay", 12, READING_KEYS);
    typed += READING_KEYS.length;
    // The program's output is read between the keys.
    await sleep(1);
  }
  return typed;
}

/**
 * A start with the folder in place: keys from the window's mapping until
 * the text is shown, then a marker. Gives what the files and the editor
 * held: `before` and `after` (chapter texts by file), the marker, the keys
 * typed, and `taken` (the reading keys the editor showed at the end).
 */
export async function startAndType(book, attempt) {
  const before = chapterTexts(book.big.dirPath);
  const marker = `mark${attempt}x${Date.now() % 100000}end`;
  const run = await runProgram(book, async (pid, output, broken) => {
    const win = await mappedWindow(broken);
    // Photographed every half second while the notice is there: the last
    // picture before the text shows is the painted notice.
    let lastPicture = 0;
    const typed = await typeUntil(win, () => {
      broken();
      if (said(output, "reading") && !said(output, "shown") && Date.now() - lastPicture > 500) {
        lastPicture = Date.now();
        photograph(win, `reading-${attempt}.png`);
      }
      return said(output, "shown") !== null;
    }, output);
    xdotool("type", "--delay", 25, marker);
    const onDisk = () => markdownFiles(book.big.dirPath).some((f) => readFileSync(f, "utf8").includes(marker));
    await waitFor(() => (broken(), onDisk()), { what: "the marker in a chapter file", timeout: 60000, interval: 100 });
    // The editor's last count, once nothing more is on its way.
    await sleep(500);
    return { typed, taken: said(output, "count")?.n ?? null, told: output().includes("READ told") };
  });
  return { ...run, marker, before, after: chapterTexts(book.big.dirPath) };
}

/**
 * A start with the folder renamed away (put back afterwards): keys from the
 * mapping until the page says the folder cannot be read, then a marker.
 */
export async function startWithFolderAway(book) {
  const before = chapterTexts(book.big.dirPath);
  const away = `${book.big.dirPath}.away`;
  renameSync(book.big.dirPath, away);
  let run;
  try {
    run = await runProgram(book, async (pid, output, broken) => {
      const win = await mappedWindow(broken);
      const typed = await typeUntil(win, () => (broken(), said(output, "failed") !== null), output);
      xdotool("type", "--delay", 25, "markawayend");
      await sleep(3000);
      photograph(win, "folder-away.png");
      return { typed, failed: said(output, "failed"), told: output().includes("READ told") };
    });
  } finally {
    renameSync(away, book.big.dirPath);
  }
  return { ...run, before, after: chapterTexts(book.big.dirPath) };
}

export function removeBook(book) {
  rmSync(book.root, { recursive: true, force: true });
  rmSync(book.home.home, { recursive: true, force: true });
}

/** The files that differ, by path: [before, after]. */
export function changedFiles(before, after) {
  const changed = [];
  for (const [path, text] of after) if (before.get(path) !== text) changed.push([path, before.get(path), text]);
  for (const path of before.keys()) if (!after.has(path)) changed.push([path, before.get(path), undefined]);
  return changed;
}

export { countReadingKeys };
