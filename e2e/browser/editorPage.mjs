// The editor's test page (frontend/editor-harness): the manuscript pane and
// the find bar over one project kept in local storage. Built on first use.
import { execFileSync } from "node:child_process";
import { rmSync } from "node:fs";
import path from "node:path";
import { REPO, pageEnds, serveDist, sharedBrowser } from "./harness.mjs";

const FRONTEND = path.join(REPO, "frontend");
const HARNESS_DIST = path.join(FRONTEND, "dist-harness");
export const PROJECT_KEY = "editor-harness.project";

let built = false;
export function buildEditorPage() {
  if (built) return;
  execFileSync("npx", ["vite", "build", "--config", "vite.harness.config.ts", "--logLevel", "error"], {
    cwd: FRONTEND,
    stdio: "inherit",
  });
  built = true;
}

const stamp = "2026-01-01T00:00:00.000Z";

export function item(id, title, type = "chapter", extra = {}) {
  return {
    id, parentId: null, type, title, synopsis: "", status: "draft", targetWordCount: 3000, sortOrder: 1,
    projectId: "p", includeInCompile: true, metadataJson: "{}", createdAt: stamp, updatedAt: stamp, ...extra,
  };
}

export function document(itemId, content) {
  return { id: "doc-" + itemId, binderItemId: itemId, content, storagePath: "", format: "markdown", contentHash: "", updatedAt: stamp };
}

export function entity(id, name, aliases, type = "character") {
  return { id, type, name, aliases, description: name + "的描述", fields: {}, projectId: "p", createdAt: stamp, updatedAt: stamp };
}

export function project({ items, documents, entities = [], selected }) {
  return {
    id: "p", title: "测试", author: "作者", targetWordCount: 100000, updatedAt: stamp,
    selectedItemId: selected ?? items[0].id, binder: items, documents, snapshots: [], storyEntities: entities,
  };
}

/**
 * Opens the page over a book too large for local storage, which `place(file)`
 * writes as a file beside the page before it loads (the benchmarks' books).
 * `close` ends the page and removes the file.
 */
export async function openEditorPageOnFile(place, { timeout = 60_000 } = {}) {
  buildEditorPage();
  const name = "bench-project.json";
  const file = path.join(HARNESS_DIST, name);
  place(file);
  const server = await serveDist(HARNESS_DIST);
  const browser = await sharedBrowser();
  const context = await browser.newContext({ viewport: { width: 1280, height: 820 }, locale: "zh-CN" });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  await page.goto(`${server.url}?project=${name}`);
  await page.locator(".ProseMirror").waitFor({ timeout });
  const ends = pageEnds(page, context, server);
  return {
    page,
    errors,
    ...ends,
    close: async () => {
      await ends.close();
      rmSync(file, { force: true });
    },
  };
}

/** Opens the page over `state`; the project is seeded before the first load only. */
export async function openEditorPage(state, { viewport = { width: 1280, height: 820 } } = {}) {
  buildEditorPage();
  const server = await serveDist(HARNESS_DIST);
  const browser = await sharedBrowser();
  const context = await browser.newContext({ viewport, locale: "zh-CN" });
  await context.addInitScript(
    ([key, json]) => {
      if (sessionStorage.getItem("__seeded")) return;
      sessionStorage.setItem("__seeded", "1");
      localStorage.setItem(key, json);
    },
    [PROJECT_KEY, JSON.stringify(state)],
  );
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  await page.goto(server.url);
  await page.locator(".manuscript-pane").waitFor();
  return {
    page,
    errors,
    editor: page.locator(".ProseMirror"),
    stored: (itemId) => page.evaluate((id) => window.__harness.storedText(id), itemId),
    edits: () => page.evaluate(() => window.__harness.edits),
    flush: () => page.evaluate(() => window.__harness.flush()),
    ...pageEnds(page, context, server),
  };
}
