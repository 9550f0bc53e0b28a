// A small book for the planning views' browser tests: two volumes whose
// units both have sort order 1, a chapter outside any volume, two story
// entities, and the page's clock paused so the debounced save runs only when
// a test lets time pass.
import { openApp } from "./harness.mjs";

const T0 = "2026-03-01T08:00:00.000Z";
const START = new Date("2026-03-02T09:00:00.000Z");
export const LIBRARY_KEY = "scrivetaidwel.mvp.library";

export function item(id, type, parentId, sortOrder, title, extra = {}) {
  return {
    id, parentId, type, title, synopsis: "", status: "draft", targetWordCount: 3000, sortOrder,
    projectId: "book", includeInCompile: true, metadataJson: "{}", createdAt: T0, updatedAt: T0, ...extra,
  };
}
const doc = (binderItemId, content = "") => ({
  id: `doc-${binderItemId}`, binderItemId, content, storagePath: "", format: "markdown", contentHash: "", updatedAt: T0,
});
const entity = (id, type, name) => ({
  id, type, name, aliases: [], description: "", fields: {}, projectId: "book", createdAt: T0, updatedAt: T0,
});

export function planningBook() {
  return {
    id: "book",
    title: "雾港",
    author: "作者",
    targetWordCount: 100000,
    updatedAt: T0,
    selectedItemId: "c1",
    binder: [
      item("v1", "volume", null, 1, "第一卷 启程", { synopsis: "出海之前" }),
      item("u1", "scene", "v1", 1, "第一单元 出港"),
      item("c1", "chapter", "u1", 1, "第一章 起锚", { synopsis: "锚链落水。", metadataJson: '{"povCharacter":"ent-shen","time":"清晨"}' }),
      item("c2", "chapter", "u1", 2, "第二章 风起", { targetWordCount: 0 }),
      item("v2", "volume", null, 2, "第二卷 归航"),
      item("u2", "scene", "v2", 1, "第二单元 夜航"),
      item("c3", "chapter", "u2", 1, "第三章 深处", { metadataJson: '{"location":"ent-gone","povCharacter":{"name":"x"}}' }),
      item("loose", "chapter", null, 3, "番外 无处"),
      item("v3", "volume", null, 3, "第三卷 空卷"),
    ],
    documents: [doc("c1", "锚链落水。"), doc("c2", "风从北面来"), doc("c3", "远处的灯塔忽明忽暗。"), doc("loose")],
    snapshots: [
      { id: "snap-c3", documentId: "doc-c3", title: "快照", content: "旧稿", note: "", createdAt: T0 },
    ],
    storyEntities: [entity("ent-shen", "character", "沈闻"), entity("ent-port", "location", "雾港码头")],
  };
}

/** The page with the book, on `view` (its label in the planning menu, or a top-level view button). */
export async function openPlanning({ book = planningBook(), storage = {}, ...options } = {}) {
  const app = await openApp({
    ...options,
    storage: {
      [LIBRARY_KEY]: JSON.stringify({ activeProjectId: book.id, projects: [book] }),
      "scrivetaidwel.onboarding.completed": "true",
      ...storage,
    },
  });
  await app.page.clock.install({ time: new Date(START.getTime() - 60_000) });
  await app.page.clock.pauseAt(START);
  await app.page.reload();
  await app.page.locator(".binder-row").first().waitFor();
  return app;
}

export async function showPlanningView(page, label) {
  await page.locator(".view-switch .planning > button").click();
  await page.locator(".planning-menu button", { hasText: label }).click();
}

/** The book as the page last stored it, after the debounced save. */
export async function storedBook(page, id = "book") {
  await page.clock.runFor(600);
  const library = JSON.parse(await page.evaluate((key) => localStorage.getItem(key), LIBRARY_KEY));
  return library.projects.find((p) => p.id === id);
}

export async function withPlanning(run, options) {
  const app = await openPlanning(options);
  try {
    await run(app);
  } finally {
    await app.close();
  }
}
