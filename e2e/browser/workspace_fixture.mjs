// A small world for the workspace's browser tests: folder projects kept by a
// fake back end that stores what `save_project` sends and gives it back on
// `load_project`, a confirmed data root, and the page's clock under the
// test's control.
import { fail, openApp } from "./harness.mjs";

export const ROOT = "/srv/novels";
export const START = new Date("2026-03-02T09:00:00.000Z");
const T0 = "2026-03-01T08:00:00.000Z";

/** A folder project with one chapter holding `text`. */
export function folderProject(key, title, text = "", dirPath = `${ROOT}/${title}`) {
  const id = `project-${key}`;
  const chapter = `${key}-chapter`;
  return {
    id,
    title,
    author: "作者",
    targetWordCount: 100000,
    updatedAt: T0,
    selectedItemId: chapter,
    binder: [
      {
        id: chapter, parentId: null, type: "chapter", title: `${title}·第一章`, synopsis: "", status: "draft",
        targetWordCount: 3000, sortOrder: 1, projectId: id, includeInCompile: true, metadataJson: "{}",
        createdAt: T0, updatedAt: T0,
      },
    ],
    documents: [
      { id: `${key}-doc`, binderItemId: chapter, content: text, storagePath: "", format: "markdown", contentHash: "", updatedAt: T0 },
    ],
    snapshots: [],
    storyEntities: [],
    globalOutline: `${title}的大纲`,
    dirPath,
  };
}

const BACK_END_KEYS = [
  "id", "title", "author", "targetWordCount", "updatedAt", "selectedItemId", "binder", "documents", "snapshots", "storyEntities",
  "globalOutline", "worldRules", "mainPlotline", "timelineThreads", "dailyWordCounts",
];

/** What `load_project` returns for a state: only the keys the back end keeps. */
export function asLoaded(state) {
  return Object.fromEntries(BACK_END_KEYS.filter((k) => k in state).map((k) => [k, state[k]]));
}

/**
 * The fake back end. `folders` maps a folder to the state it holds. Saves
 * succeed unless `mode.save` is "fail" (failing with `mode.saveError`, a
 * refused permission unless told otherwise); with "hold" they wait until
 * the test calls `releaseSaves()`. `script` adds or replaces commands.
 */
export function fakeBackEnd(projects, script = {}) {
  const folders = new Map(projects.map((p) => [p.dirPath, asLoaded(p)]));
  const mode = { save: "ok", saveError: "保存手稿章节文件失败: 没有写入权限（/r）：Permission denied (os error 13)" };
  const held = [];
  const saves = [];
  const bridge = {
    get_default_projects_root: ROOT,
    prepare_data_root: ({ rootDir }) => rootDir,
    load_project: ({ dirPath }) =>
      folders.has(dirPath) ? JSON.stringify(folders.get(dirPath)) : fail("缺少 project.sqlite"),
    save_project: async ({ dirPath, stateJson }) => {
      saves.push({ dirPath, stateJson, state: JSON.parse(stateJson) });
      if (mode.save === "fail") return fail(mode.saveError);
      if (mode.save === "hold") await new Promise((resolve) => held.push(resolve));
      folders.set(dirPath, asLoaded(JSON.parse(stateJson)));
      return null;
    },
    // The fake keeps no state a change set could apply to, so the page falls
    // back to whole-state saves, which the tests read.
    save_project_changes: false,
    backup_project: null,
    search_project: [],
    ...script,
  };
  return {
    bridge,
    folders,
    mode,
    saves,
    releaseSaves: () => held.splice(0).forEach((resolve) => resolve()),
  };
}

/** Local storage holding a library of these projects and a confirmed data root. */
export function seededStorage(projects, activeProjectId = projects[0].id) {
  return {
    "scrivetaidwel.mvp.library": JSON.stringify({ activeProjectId, projects }),
    "scrivetaidwel.data.root": ROOT,
    "scrivetaidwel.data.root.confirmed": "true",
  };
}

/**
 * Opens the workspace with the page's clock installed and paused (an hour
 * after START, well ahead of the real time that passes while installing):
 * time moves only when the test runs it (`app.page.clock.runFor(ms)`).
 */
export async function openWorkspace(options) {
  const app = await openApp({
    ...options,
    beforeLoad: async (page) => {
      await page.clock.install({ time: START });
      await page.clock.pauseAt(new Date(START.getTime() + 3600_000));
    },
  });
  await app.page.locator(".app-shell").waitFor();
  return app;
}

/** The editing area of the writing view (plain text area or rich editor). */
export function manuscript(page) {
  return page.locator(".editor-pane .ProseMirror, .editor-pane textarea.manuscript-editor").first();
}

/** Waits until the writing view shows exactly `text` (one paragraph). */
export function waitForManuscriptText(page, text) {
  return page.waitForFunction((expected) => {
    const rich = document.querySelector(".editor-pane .ProseMirror");
    const shown = rich ? rich.textContent : document.querySelector(".editor-pane textarea.manuscript-editor")?.value;
    return shown === expected;
  }, text);
}

export async function typeInManuscript(page, text) {
  const area = manuscript(page);
  await area.click();
  await page.keyboard.press("End");
  await page.keyboard.press("Control+End");
  await page.keyboard.type(text);
}

export const saveState = (page) => page.locator('[data-testid="save-state"], .save-state').first();

/** The commands called so far, by name. */
export const names = (calls) => calls.map(([name]) => name);

/** Waits (in real time) until `check()` holds; the fake back end answers asynchronously. */
export async function until(check, what = "condition", timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  while (!check()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}
