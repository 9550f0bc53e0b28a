import { describe, expect, it } from "vitest";
import { plainTextForExport } from "../../model/storedText";
import { buildImportedProject, storedChapterText } from "./importProject";

describe("the imported project", () => {
  it("holds a volume, a unit and the chapters with their documents", async () => {
    const project = await buildImportedProject({
      mode: "single",
      title: " 雾港 ",
      author: "",
      fileName: "雾港.txt",
      chapters: [
        { title: "第一章", text: "甲\n乙" },
        { title: "第二章", text: "丙" },
      ],
    });
    const [volume, unit, c1, c2] = project.binder;
    expect(Object.keys(project).sort()).toEqual(
      ["author", "binder", "documents", "id", "selectedItemId", "snapshots", "storyEntities", "targetWordCount", "title", "updatedAt"],
    );
    expect([project.title, project.author, project.targetWordCount, project.selectedItemId]).toEqual([" 雾港 ", "导入作者", 100000, c1.id]);
    expect(project.binder.map((b) => [b.type, b.title, b.parentId, b.sortOrder, b.targetWordCount, b.synopsis])).toEqual([
      ["volume", "第一卷 (导入内容)", null, 1, 50000, "从本地文件 雾港.txt 导入的稿件结构。"],
      ["scene", "第一单元 (大纲手稿)", volume.id, 1, 30000, "单文件智能分章导入的精细化内容结构。"],
      ["chapter", "第一章", unit.id, 1, 3000, ""],
      ["chapter", "第二章", unit.id, 2, 3000, ""],
    ]);
    expect(project.binder.every((b) => b.status === "draft" && b.projectId === project.id && b.includeInCompile && b.metadataJson === "{}")).toBe(true);
    expect(project.documents.map((d) => [d.binderItemId, d.content, d.storagePath, d.format, d.contentHash])).toEqual([
      [c1.id, "甲\n\n乙", "manuscript/第一卷 (导入内容)/第一章.md", "markdown", ""],
      [c2.id, "丙", "manuscript/第一卷 (导入内容)/第二章.md", "markdown", ""],
    ]);
    expect(new Set([project.id, ...project.binder.map((b) => b.id), ...project.documents.map((d) => d.id)]).size).toBe(7);
  });

  it("names the batch volume and unit in multi mode", async () => {
    const project = await buildImportedProject({ mode: "multi", title: "书", author: "某", fileName: "", chapters: [{ title: "1", text: "a" }] });
    expect(project.binder.slice(0, 2).map((b) => [b.title, b.synopsis])).toEqual([
      ["第一卷 (批量导入)", "批量从本地文件夹导入的章节稿件。"],
      ["第一单元 (批量手稿)", "多文件批量导入的章节大纲组。"],
    ]);
    expect(project.author).toBe("某");
    expect(project.documents[0].storagePath).toBe("manuscript/第一卷 (批量导入)/1.md");
  });

  it.each([
    "x<y 而且 y>z",
    "AT&amp;T",
    "5*3=15",
    "<del>删</del>",
    "# 不是标题",
    "一行\r\n二行",
  ])("keeps the writer's text %j exactly for exports", async (text) => {
    expect(plainTextForExport(await storedChapterText(text))).toBe(text.replace(/\r\n/g, "\n\n"));
  });
});
