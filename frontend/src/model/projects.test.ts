import { describe, expect, it } from "vitest";
import { createProjectTemplate, demoProject } from "./projects";
import { buildSampleProject } from "./sampleProject";
import type { ProjectState } from "./records";

const ISO_MS = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

/** What holds for every built-in project: records point at what exists and carry the page's defaults. */
function expectConsistent(project: ProjectState) {
  const itemIds = new Set(project.binder.map((item) => item.id));
  const docIds = new Set(project.documents.map((doc) => doc.id));
  expect(itemIds.size).toBe(project.binder.length);
  expect(itemIds.has(project.selectedItemId!)).toBe(true);
  for (const item of project.binder) {
    if (item.parentId !== null) expect(itemIds.has(item.parentId)).toBe(true);
    expect(item).toMatchObject({ projectId: project.id, includeInCompile: true, metadataJson: "{}" });
    expect(item.createdAt).toMatch(ISO_MS);
  }
  for (const doc of project.documents) {
    expect(itemIds.has(doc.binderItemId)).toBe(true);
    expect(doc).toMatchObject({ format: "markdown", contentHash: "" });
  }
  for (const snapshot of project.snapshots) expect(docIds.has(snapshot.documentId)).toBe(true);
  for (const entity of project.storyEntities) expect(entity.projectId).toBe(project.id);
  expect(project.timelineThreads?.map((t) => [t.id, t.name, t.color])).toEqual([
    ["main-plot", "主线脉络", "#1d6b6a"],
    ["sub-romance", "情感副线", "#8f3151"],
    ["sub-mystery", "悬疑解密", "#b7791f"],
  ]);
  expect(project.dailyWordCounts).toEqual({});
  expect(project).not.toHaveProperty("dirPath");
}

describe("built-in projects", () => {
  it("demo project has its fixed records and cannot be edited in place", () => {
    expectConsistent(demoProject);
    expect(demoProject).toMatchObject({
      id: "demo-project",
      title: "vade",
      author: "未命名作者",
      targetWordCount: 120000,
      selectedItemId: "chapter-1",
    });
    expect(demoProject.binder.map((i) => [i.id, i.parentId, i.type, i.title, i.status, i.targetWordCount, i.sortOrder])).toEqual([
      ["volume-1", null, "volume", "第一卷 雾起", "draft", 40000, 1],
      ["unit-1", "volume-1", "scene", "第一单元 警告与来信", "draft", 15000, 1],
      ["chapter-1", "unit-1", "chapter", "第一章 雨夜来信", "draft", 3000, 1],
      ["chapter-2", "unit-1", "chapter", "第二章 灯下的人", "todo", 3200, 2],
      ["note-1", null, "note", "灵感抽屉", "idea", 0, 2],
    ]);
    expect(demoProject.documents.map((d) => [d.id, d.binderItemId, d.storagePath])).toEqual([
      ["doc-1", "chapter-1", "manuscript/卷_1_第一卷_雾起/章_1_第一章_雨夜来信.md"],
      ["doc-2", "chapter-2", "manuscript/卷_1_第一卷_雾起/章_2_第二章_灯下的人.md"],
      ["doc-note-1", "note-1", "notes/笔记_2_灵感抽屉.md"],
    ]);
    expect(demoProject.storyEntities.map((e) => [e.id, e.type, e.name, e.aliases, e.fields.role, e.fields.firstAppearance])).toEqual([
      ["entity-linzhao", "character", "林照", ["林先生"], "主角", "第一章 雨夜来信"],
      ["entity-shenwen", "character", "沈闻", ["沈先生"], "关键盟友", "第二章 灯下的人"],
      ["entity-old-house", "location", "临水旧宅", ["旧宅"], "第一卷核心地点", "第一章 雨夜来信"],
    ]);
    expect(() => demoProject.binder.push(demoProject.binder[0])).toThrow(TypeError);
  });

  it("template: a titled local project with volume, unit, chapter and note", () => {
    const project = createProjectTemplate(2, "  雾港  ");
    expectConsistent(project);
    expect(project).toMatchObject({ title: "雾港", author: "未命名作者", targetWordCount: 100000, snapshots: [], storyEntities: [] });
    expect([project.globalOutline, project.worldRules, project.mainPlotline]).toEqual(["", "", ""]);
    const [volume, unit, chapter, note] = project.binder;
    expect(project.binder.map((i) => [i.type, i.title, i.synopsis, i.status, i.targetWordCount, i.sortOrder])).toEqual([
      ["volume", "第一卷", "", "todo", 40000, 1],
      ["scene", "第一单元", "", "todo", 15000, 1],
      ["chapter", "第一章", "", "draft", 3000, 1],
      ["note", "灵感抽屉", "临时存放对白、桥段、设定和伏笔。", "idea", 0, 2],
    ]);
    expect([volume.parentId, unit.parentId, chapter.parentId, note.parentId]).toEqual([null, volume.id, unit.id, null]);
    expect(project.selectedItemId).toBe(chapter.id);
    expect(project.documents.map((d) => [d.binderItemId, d.content, d.storagePath])).toEqual([
      [chapter.id, "", ""],
      [note.id, "", ""],
    ]);
    for (const id of [project.id, ...project.binder.map((i) => i.id), ...project.documents.map((d) => d.id)]) {
      expect(id).toMatch(UUID);
    }
  });

  it.each([[undefined], [null], [""], ["   "]])("template with title %j is numbered", (title) => {
    expect(createProjectTemplate(3, title).title).toBe("新小说项目 3");
  });

  it("template ids are new on every call", () => {
    const ids = (p: ProjectState) => [p.id, ...p.binder.map((i) => i.id), ...p.documents.map((d) => d.id)];
    const all = [...ids(createProjectTemplate(1)), ...ids(createProjectTemplate(1))];
    expect(new Set(all).size).toBe(all.length);
  });

  it("sample novel: fixed ids, fresh times, and the texts its checks look for", () => {
    const first = buildSampleProject();
    expectConsistent(first);
    expect(first).toMatchObject({ id: "sample-longye-project", title: "《vade》官方小说示例", author: "林照", targetWordCount: 150000, selectedItemId: "sample-ch-1" });
    expect(first.binder.map((i) => [i.id, i.parentId, i.title, i.sortOrder])).toEqual([
      ["sample-vol-1", null, "第一卷：深林探光 (体验卷)", 1],
      ["sample-unit-1", "sample-vol-1", "第一单元：雨夜警告与灯下访客", 1],
      ["sample-ch-1", "sample-unit-1", "第一章：雨夜警告", 1],
      ["sample-ch-2", "sample-unit-1", "第二章：灯下访客", 2],
      ["sample-ch-3", "sample-unit-1", "第三章：时间偏差", 3],
      ["sample-note-1", null, "大纲考究与伏笔箱", 2],
    ]);
    expect(first.documents.map((d) => d.storagePath)).toEqual([
      "manuscript/第一卷：深林探光 (体验卷)/第一章：雨夜警告.md",
      "manuscript/第一卷：深林探光 (体验卷)/第二章：灯下访客.md",
      "manuscript/第一卷：深林探光 (体验卷)/第三章：时间偏差.md",
      "notes/大纲考究与伏笔箱.md",
    ]);
    const text = (id: string) => first.documents.find((d) => d.id === id)!.content;
    expect(text("sample-doc-2")).toMatch(/二十四岁.*二十九岁/s);
    expect(text("sample-doc-3")).toContain("三十五岁");
    expect(text("sample-doc-note-1")).toMatch(/^【测试诊断点】/);
    expect(text("sample-doc-note-1")).toContain("打灯人");
    const lampman = first.storyEntities.find((e) => e.id === "sample-ent-lampman")!;
    expect(lampman.fields).toMatchObject({ correctSpelling: "点灯人", forbiddenSpellings: "打灯人" });
    expect(first.storyEntities.find((e) => e.id === "sample-ent-shenwen")!.fields.age).toBe("29");
    expect(first.snapshots).toMatchObject([{ id: "sample-snap-1", documentId: "sample-doc-1", title: "第一章雨夜警告一稿草稿" }]);
    expect(first.mainPlotline!.split("\n").map((line) => line.slice(0, 2))).toEqual(["起因", "发展", "冲突", "高潮", "结局"]);
    expect(buildSampleProject()).not.toBe(first);
  });
});
