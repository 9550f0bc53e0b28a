// Steps of the writer's workspace in the real window, shared by the tests
// that drive it.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { Driver, waitFor } from "./webdriver.mjs";
import { findWindows } from "./x11.mjs";

export const BIN = process.env.QUILLORA_BIN;
if (!BIN) throw new Error("QUILLORA_BIN must name the program to test");
export const DATA_ROOT_HEADING = "设置小说数据保存目录";

export const bodyText = (driver) => driver.run(() => document.body.innerText);
export const clickButton = (driver, label) =>
  driver.run((text) => {
    const button = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === text && !b.disabled);
    button?.click();
    return Boolean(button);
  }, label);
/** Waits for, then clicks, the first enabled element matching `selector` whose text or title contains `text`. */
export async function clickWhenReady(driver, selector, text = "") {
  await waitFor(
    () =>
      driver.run(
        (sel, wanted) => {
          const el = [...document.querySelectorAll(sel)].find(
            (e) => (e.textContent ?? "").includes(wanted) || (e.getAttribute("title") ?? "").includes(wanted),
          );
          if (!el || el.disabled) return false;
          el.click();
          return true;
        },
        selector,
        text,
      ),
    { what: `${selector} "${text}"` },
  );
}
export const library = (driver) =>
  driver.run(() => JSON.parse(localStorage.getItem("scrivetaidwel.mvp.library") ?? "null"));

// An environment whose home and data folders are new and empty, for a first start.
export function freshHome() {
  const home = mkdtempSync("/tmp/quillora-fresh-home.");
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, ".local/share"), XDG_CONFIG_HOME: join(home, ".config") };
  mkdirSync(env.XDG_DATA_HOME, { recursive: true });
  mkdirSync(env.XDG_CONFIG_HOME, { recursive: true });
  return { home, env };
}

// Ends every program still running with `home` as its home: one that
// restarted itself is no child of the driver, and while it runs it holds
// the test's output pipes open.
export function endProgramsOf(home) {
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const environ = readFileSync(`/proc/${name}/environ`, "utf8").split("\0");
      const exe = readFileSync(`/proc/${name}/cmdline`, "utf8").split("\0")[0];
      if (environ.includes(`HOME=${home}`) && exe.endsWith("/quillora")) process.kill(Number(name), "SIGKILL");
    } catch {
      // ended meanwhile, or not ours to read
    }
  }
}

const closeGuide = (driver) => driver.run(() => document.querySelector('button[aria-label="关闭新手向导"]')?.click());

// The first-run guide of a fresh home is closed unless `keepGuide` is set:
// at once, or, while the data root waits for its choice, once it is chosen.
export async function startProgram(env = process.env, { keepGuide = false } = {}) {
  const driver = await Driver.start({ env });
  await driver.newSessionOnceFree(BIN);
  await waitFor(() => driver.run(() => document.querySelector(".app-shell") !== null), { what: "the workspace" });
  driver.closesGuide = !keepGuide;
  if (driver.closesGuide) await closeGuide(driver);
  return driver;
}

// The data-root dialog of a first start: returns the suggested folder.
export async function dataRootDialog(driver) {
  await waitFor(async () => (await bodyText(driver)).includes(DATA_ROOT_HEADING), { what: "the data-root dialog" });
  return waitFor(() => driver.run(() => document.querySelector(".data-root-path")?.textContent ?? ""), {
    what: "the suggested folder",
  });
}

export async function confirmDataRoot(driver) {
  if (!(await clickButton(driver, "确认使用此目录"))) throw new Error("no confirm button");
  await waitFor(async () => !(await bodyText(driver)).includes(DATA_ROOT_HEADING), { what: "the dialog to close" });
  if (driver.closesGuide) await closeGuide(driver);
}

// Creates a project in the data root with the suggested name; returns the
// stored library's record of it.
export async function createProject(driver) {
  const before = (await library(driver))?.activeProjectId;
  if (!(await clickButton(driver, "新建小说"))) throw new Error("no new-project button");
  await waitFor(async () => (await bodyText(driver)).includes("✨ 创建新小说"), { what: "the name dialog" });
  if (!(await clickButton(driver, "确认"))) throw new Error("no confirm button in the name dialog");
  return waitFor(
    async () => {
      const lib = await library(driver);
      const active = lib?.activeProjectId !== before && lib?.projects.find((p) => p.id === lib.activeProjectId);
      return active?.dirPath ? active : null;
    },
    { what: "the new project in the stored library" },
  );
}

// Types `text` into the editor of the open chapter.
export async function typeIntoChapter(driver, text) {
  await waitFor(() => driver.run(() => document.querySelector(".editor-pane .ProseMirror") !== null), { what: "the editor" });
  const editor = Object.values(await driver.cmd("POST", "/element", { using: "css selector", value: ".editor-pane .ProseMirror" }))[0];
  await driver.cmd("POST", `/element/${editor}/click`, {});
  await driver.cmd("POST", `/element/${editor}/value`, { text });
}

// Puts the caret in the open chapter's first paragraph by a real click
// through the X server, `inset` pixels into its line, as a writer does;
// returns the window and the point clicked.
export async function clickIntoChapter(driver, inset) {
  const xdotool = (...args) => execFileSync("xdotool", args.map(String), { encoding: "utf8" });
  const [win] = findWindows("Quillora");
  const [x, y] = await driver.run((dx) => {
    const box = document.querySelector(".editor-pane .ProseMirror p").getBoundingClientRect();
    return [Math.round(box.left + dx), Math.round(box.top + box.height / 2)];
  }, inset);
  xdotool("windowfocus", "--sync", win.id);
  xdotool("mousemove", "--window", win.id, x, y, "click", 1);
  await waitFor(() => driver.run(() => document.activeElement?.classList.contains("ProseMirror") && document.hasFocus()), {
    what: "the caret in the chapter",
  });
  return { win, x, y };
}

export function filesUnder(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? filesUnder(join(dir, e.name)) : [join(dir, e.name)],
  );
}

export const markdownFiles = (dirPath) => filesUnder(join(dirPath, "manuscript")).filter((f) => f.endsWith(".md"));

// Shows a view by its label: a button of the view switch, or an entry of its
// planning menu.
export async function showView(driver, label) {
  const shown = await driver.run((wanted) => {
    const direct = [...document.querySelectorAll(".view-switch > button")].find((b) => b.textContent.includes(wanted));
    if (direct) {
      direct.click();
      return true;
    }
    document.querySelector(".view-switch .planning > button").click();
    const entry = [...document.querySelectorAll(".planning-menu button")].find((b) => b.textContent.includes(wanted));
    entry?.click();
    return Boolean(entry);
  }, label);
  if (!shown) throw new Error(`the view switch offers no ${label}`);
}
