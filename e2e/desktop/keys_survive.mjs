// Whatever ends the program, the words the writer typed are in the chapter
// file afterwards: real X key events into the real window, then a kill -9,
// a terminate request or the death of the page's web process. Shared by the
// desktop test (a few tries per row) and the benchmark (20 per row).
//
// No WebDriver is attached (a dead page would end its session): the
// program runs with a page script of the test's own that sets the project
// up, puts the caret at the end of the chapter and says so on the console.
// With KEYS_DEBUG=1 each try prints where its keys waited: when each key
// was sent, reached the page and was handled, the save state's changes,
// and the processor time of the program's processes.
import { execFileSync } from "node:child_process";
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { waitFor } from "./webdriver.mjs";
import { freshHome, markdownFiles } from "./workspace.mjs";
import { findWindows } from "./x11.mjs";
import { isRunning, makeBigBook, runWithPageScript } from "./soak.mjs";
import { folderWorkBusy, processTree, webProcessesOf } from "./processes.mjs";
import { withBurner } from "./burner.mjs";

const xdotool = (...args) => execFileSync("xdotool", args.map(String), { encoding: "utf8" });

// The page script: on its first load it makes the project (a new one-chapter
// book in the data root, or the big book's folder) the library's only one
// and reloads; on every later load it waits for the chapter, puts the caret
// at its end and prints "KEYS ready" (first time) or "KEYS reloaded" with
// the folder and the chapter's title. Messages for the writer are printed
// instead of shown, so nothing stands over the window.
function pageScript({ root, big }) {
  return `(async () => {
  window.alert = (text) => console.log("KEYS told " + JSON.stringify(String(text)));
  const LIBRARY = "scrivetaidwel.mvp.library";
  const big = ${JSON.stringify(big ?? null)};
  const root = ${JSON.stringify(root)};
  const invoke = (name, args) => window.__QUILLORA__.invoke(name, args);
  const until = async (check, what) => {
    for (const stop = Date.now() + 300000; !check(); await new Promise((r) => setTimeout(r, 50)))
      if (Date.now() > stop) throw new Error("timed out waiting for " + what);
  };
  try {
    const phase = localStorage.getItem("keys.phase");
    if (phase === null) {
      localStorage.setItem("scrivetaidwel.data.root", root);
      localStorage.setItem("scrivetaidwel.data.root.confirmed", "true");
      localStorage.setItem("scrivetaidwel.onboarding.completed", "true");
      let project;
      if (big) {
        project = { id: big.id, title: "", dirPath: big.dirPath, updatedAt: "2000-01-01T00:00:00.000Z", binder: [], documents: [], selectedItemId: null };
      } else {
        const created = JSON.parse(await invoke("create_project_under_root", { rootDir: root, title: "急停" }));
        project = { ...JSON.parse(created.stateJson), dirPath: created.dirPath };
      }
      localStorage.setItem(LIBRARY, JSON.stringify({ activeProjectId: project.id, projects: [project] }));
      localStorage.setItem("keys.phase", "set up");
      // A reload asked for while the first load is still going may be dropped.
      if (document.readyState !== "complete") await new Promise((r) => addEventListener("load", r, { once: true }));
      location.reload();
      return;
    }
    const pane = () => document.querySelector(".editor-pane .ProseMirror");
    const waiting = setInterval(() => console.log("KEYS waiting " + (pane()?.textContent.length ?? -1)), 5000);
    await until(() => pane()?.editor && (!big || pane().textContent.length > 1000), "the chapter");
    clearInterval(waiting);
    pane().editor.commands.focus("end");
    if (${JSON.stringify(Boolean(process.env.KEYS_DEBUG))}) {
      const at = () => Math.round(performance.timeOrigin + performance.now());
      document.addEventListener("keydown", (e) => {
        const handled = at();
        let framed = 0;
        requestAnimationFrame(() => (framed = at()));
        setTimeout(() => console.log("KEYS debug key " + e.key + " " + Math.round(performance.timeOrigin + e.timeStamp) + " handled " + handled + " task " + (at() - handled) + " frame " + (framed ? framed - handled : "-")), 0);
      }, true);
      const state = () => document.querySelector("[data-testid=save-state]");
      new MutationObserver(() => console.log("KEYS debug save " + state().className + " " + at())).observe(state(), { attributes: true });
    }
    const library = JSON.parse(localStorage.getItem(LIBRARY));
    const project = library.projects.find((p) => p.id === library.activeProjectId);
    const chapter = document.querySelector("input.manuscript-title")?.value ?? "";
    const first = phase === "set up";
    localStorage.setItem("keys.phase", "typing");
    console.log("KEYS " + (first ? "ready " : "reloaded ") + JSON.stringify({ dirPath: project.dirPath, chapter }));
  } catch (error) {
    console.log("KEYS failed " + (error && error.message ? error.message : error));
  }
})();`;
}

// The last "KEYS <word> {json}" line of the output.
function said(output, word) {
  const lines = output().split("\n").filter((l) => l.includes(`KEYS ${word} `));
  if (lines.length === 0) return null;
  const last = lines.at(-1);
  return JSON.parse(last.slice(last.indexOf(`KEYS ${word} `) + `KEYS ${word} `.length));
}

async function ready(pid, output) {
  try {
    return await waitFor(
      () => {
        if (output().includes("KEYS failed")) throw new Error("the page script failed");
        if (!isRunning(pid)) throw new Error("the program ended before the chapter was shown");
        return said(output, "ready");
      },
      { what: "the chapter with the caret at its end", timeout: 150000, interval: 50 },
    );
  } catch (error) {
    throw new Error(`${error.message}: ${output()}`);
  }
}

// Real key events: the window takes the X focus, xdotool types.
function typeKeys(text) {
  const [win] = findWindows("Quillora");
  if (!win) throw new Error("no program window");
  xdotool("windowfocus", "--sync", win.id);
  xdotool("type", "--delay", 25, text);
  if (process.env.KEYS_DEBUG) console.log(`typed ${text} by ${Date.now()}`);
}


const onDisk = (dirPath, words) => {
  const found = markdownFiles(dirPath).some((f) => readFileSync(f, "utf8").includes(words));
  if (!found && process.env.KEYS_DEBUG) console.log("NOT FOUND", words, markdownFiles(dirPath).map((f) => readFileSync(f, "utf8")));
  return found;
};

const ended = (pid, timeout) => waitFor(() => !isRunning(pid), { what: "the program to end", timeout, interval: 20 });

// A marker no chapter holds yet. Letters and digits only: a character
// outside the keyboard map makes xdotool remap a key for it, and the window
// may read the map before the change and drop the character.
const marker = (row, attempt) => `${row.key}${attempt}x${Date.now() % 100000}end`;

// Each row: how the program ends after the keys. `end` gets the program's
// pid, its console output and what was typed, and returns "kept" (on disk),
// "told" (not on disk, but the page reloaded after its process died named
// the chapter) or "lost".
export const ROWS = [
  {
    key: "k",
    name: "kill -9 one second after the last key",
    async end({ pid, words, dirPath }) {
      // With KEYS_DEBUG: the processor time each of the program's processes took.
      const ticks = () => [...processTree(pid)].filter(([, t]) => t.ticks > 0).map(([, t]) => `${t.name} ${t.ticks}`).join(", ");
      if (process.env.KEYS_DEBUG) console.log(`processor ticks before the keys: ${ticks()}`);
      typeKeys(words);
      await sleep(1000);
      if (process.env.KEYS_DEBUG) console.log(`processor ticks a second after: ${ticks()}`);
      if (process.env.KEYS_DEBUG) console.log(`kill -9 at ${Date.now()}`);
      process.kill(pid, "SIGKILL");
      await ended(pid, 20000);
      return onDisk(dirPath, words) ? "kept" : "lost";
    },
  },
  {
    key: "t",
    name: "a terminate request right after a key",
    async end({ pid, words, dirPath }) {
      typeKeys(words);
      if (process.env.KEYS_DEBUG) console.log(`SIGTERM at ${Date.now()}`);
      process.kill(pid, "SIGTERM");
      await ended(pid, 60000);
      if (process.env.KEYS_DEBUG) console.log(`ended by ${Date.now()}`);
      return onDisk(dirPath, words) ? "kept" : "lost";
    },
  },
  {
    key: "b",
    name: "a terminate request while the long book is being saved",
    big: true,
    async end({ pid, words, dirPath }) {
      const before = `pre${words}`;
      typeKeys(before);
      // Once the back end writes the folder: more keys, then the request,
      // sent the moment a folder save is seen running (this one's, or the
      // next one's if this one ended while the keys went in).
      await waitFor(() => folderWorkBusy(pid), { what: "the folder save to run", timeout: 60000, interval: 5 });
      typeKeys(words);
      await waitFor(() => folderWorkBusy(pid) && (process.kill(pid, "SIGTERM"), true), {
        what: "a folder save running when the terminate request is sent",
        timeout: 60000,
        interval: 1,
      });
      await ended(pid, 180000);
      return onDisk(dirPath, before) && onDisk(dirPath, words) ? "kept" : "lost";
    },
  },
  {
    key: "w",
    name: "the web process killed one second after the last key",
    async end(run) {
      typeKeys(run.words);
      await sleep(1000);
      return killPage(run);
    },
  },
  {
    key: "n",
    name: "the web process killed right after a key",
    async end(run) {
      typeKeys(run.words);
      return killPage(run);
    },
  },
];

// Kills the page's web processes, waits for the page to come back, looks
// at the folder and at what the page told the writer, then quits.
async function killPage({ pid, words, dirPath, chapter, output }) {
  const victims = webProcessesOf(pid);
  if (victims.length === 0) throw new Error("the page has no web process");
  for (const victim of victims) process.kill(victim, "SIGKILL");
  await waitFor(() => said(output, "reloaded"), { what: "the page to come back", timeout: 120000, interval: 50 });
  // The reloaded page asks the shell what was left unsent as it starts, and
  // names the chapter once it has the answer; the words are lost only if
  // neither comes within the wait.
  const told = () => output().split("\n").some((l) => l.includes("KEYS told") && l.includes(`“${chapter}”`));
  const seen = await waitFor(() => (onDisk(dirPath, words) ? "kept" : told() ? "told" : null), {
    what: "the words on disk or the chapter named",
    timeout: 15000,
    interval: 50,
  }).catch(() => "lost");
  process.kill(pid, "SIGTERM");
  await ended(pid, 60000);
  return seen;
}

// Runs `tries` tries of `row`, each with a program of its own; resolves
// with the count of each outcome. With `burner` (the burner's options, see
// burner.mjs), every core is kept busy from just before the keys until the
// outcome is known; `longer` adds that many letters to the words typed.
export async function runRow(row, tries, { burner = null, longer = 0 } = {}) {
  const counts = { kept: 0, told: 0, lost: 0 };
  const book = row.big ? makeBigBook() : null;
  try {
    // A program whose page never got as far as the chapter is started again
    // once: what is measured begins with the keys.
    let startedAgain = false;
    for (let attempt = 0; attempt < tries; ) {
      const { home, env } = freshHome();
      const root = book ? book.root : join(home, "小说");
      const words = marker(row, attempt) + "abcdefghijklmnopqrstuvwxyz".repeat(4).slice(0, longer);
      let outcome = null;
      let notShown = null;
      let helpers = [];
      try {
        const run = await runWithPageScript({
          script: pageScript({ root, big: book?.big }),
          env,
          timeout: 600000,
          whileRunning: async (pid, output) => {
            let shown;
            try {
              shown = await ready(pid, output);
            } catch (error) {
              notShown = error;
              if (isRunning(pid)) process.kill(pid, "SIGKILL");
              return;
            }
            helpers = [...processTree(pid).keys()].filter((p) => p !== pid);
            const end = () => row.end({ pid, words, dirPath: shown.dirPath, chapter: shown.chapter, output });
            outcome = burner ? await withBurner(end, { seconds: 90, ...burner }) : await end();
          },
        });
        if (notShown) {
          if (startedAgain) throw notShown;
          console.log(`starting again: ${notShown.message.slice(0, 200)}`);
          startedAgain = true;
          continue;
        }
        if (!outcome) throw new Error(`no outcome: ${run.output}`);
        // A program killed outright leaves its page's processes to notice by
        // themselves; they may write into the home folder until they end.
        await waitFor(() => !helpers.some(isRunning), { what: "the page's processes to end", timeout: 20000, interval: 50 }).catch(() =>
          helpers.filter(isRunning).forEach((p) => {
            try {
              process.kill(p, "SIGKILL");
            } catch {
              // ended meanwhile
            }
          }),
        );
        if (process.env.KEYS_DEBUG) console.log(run.output.split("\n").filter((l) => l.includes("KEYS debug")).join("\n"), outcome);
      } finally {
        // The page's helper processes may still be writing there as they end.
        rmSync(home, { recursive: true, force: true, maxRetries: 10 });
      }
      counts[outcome] += 1;
      startedAgain = false;
      attempt += 1;
    }
  } finally {
    if (book) rmSync(book.root, { recursive: true, force: true });
  }
  return counts;
}
