// A small book for the story bible and split-screen tests: three chapters
// whose texts mention the character 林 (alias 林动) by name and by entity
// tag, kept in local storage (web debug mode).
const T0 = "2026-03-01T08:00:00.000Z";
const ID = "project-bible";

const chapter = (id, title, sortOrder, status = "draft") => ({
  id, parentId: null, type: "chapter", title, synopsis: "", status, targetWordCount: 3000, sortOrder,
  projectId: ID, includeInCompile: true, metadataJson: "{}", createdAt: T0, updatedAt: T0,
});
const doc = (id, binderItemId, content) => ({
  id, binderItemId, content, storagePath: "", format: "markdown", contentHash: "", updatedAt: T0,
});
export const tag = (id, text) => `<entity id="${id}" type="character">${text}</entity>`;
export const entity = (id, type, name, extra = {}) => ({
  id, type, name, aliases: [], description: "", fields: {}, projectId: ID, createdAt: T0, updatedAt: T0, ...extra,
});

export function bibleProject(changes = {}) {
  return {
    id: ID,
    title: "设定测试",
    author: "作者",
    targetWordCount: 100000,
    updatedAt: T0,
    selectedItemId: "c1",
    binder: [chapter("c1", "第一章 雨夜", 1), chapter("c2", "第二章 旧宅", 2, "done"), chapter("c3", "第三章 无关", 3, "idea")],
    documents: [
      doc("d1", "c1", "林动推开门，林家的灯还亮着。"),
      doc("d2", "c2", `${tag("e-lin", "他")}走进旧宅，${tag("e-lin", "他")}回头，${tag("e-lin", "他")}笑了。${tag("e-shen", "沈闻")}不在。`),
      doc("d3", "c3", "雨停了。"),
      doc("d9", "gone", "林动在一章已删除的稿子里。"),
    ],
    snapshots: [],
    storyEntities: [
      entity("e-lin", "character", "林", { aliases: ["林动"], description: "主角" }),
      entity("e-shen", "character", "沈闻"),
    ],
    ...changes,
  };
}

export const bibleStorage = (project = bibleProject(), extra = {}) => ({
  "scrivetaidwel.mvp.library": JSON.stringify({ activeProjectId: project.id, projects: [project] }),
  ...extra,
});

/** The library as the page stored it, and its first project. */
export async function storedProject(app) {
  return JSON.parse(await app.storageItem("scrivetaidwel.mvp.library")).projects[0];
}
