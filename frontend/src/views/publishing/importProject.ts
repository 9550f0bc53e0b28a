// The new project an import makes: one volume, one unit under it, and one
// chapter per imported chapter, each with its document.
import { newId, nowIso, type BinderItem, type DocumentRecord, type ProjectState } from "../../model/records";
import { plainLineToStored } from "../../model/storedText";

export type ImportMode = "single" | "multi";

export interface ChapterSource {
  title: string;
  /** The chapter's plain text as read from the file. */
  text: string;
}

const VOLUME: Record<ImportMode, { title: string; synopsis: (fileName: string) => string }> = {
  single: { title: "第一卷 (导入内容)", synopsis: (fileName) => "从本地文件 " + fileName + " 导入的稿件结构。" },
  multi: { title: "第一卷 (批量导入)", synopsis: () => "批量从本地文件夹导入的章节稿件。" },
};
const UNIT: Record<ImportMode, { title: string; synopsis: string }> = {
  single: { title: "第一单元 (大纲手稿)", synopsis: "单文件智能分章导入的精细化内容结构。" },
  multi: { title: "第一单元 (批量手稿)", synopsis: "多文件批量导入的章节大纲组。" },
};

/**
 * The stored text of an imported chapter: each line of the file becomes a
 * paragraph, holding the writer's characters as they are (never markup).
 */
export function storedChapterText(text: string): string {
  return text
    .split("\n")
    .map((line) => plainLineToStored(line.replace(/\r$/, "")))
    .join("\n\n");
}

export interface ImportRequest {
  mode: ImportMode;
  title: string;
  author: string;
  /** The chosen file's name (`single`). */
  fileName: string;
  chapters: ChapterSource[];
}

export function buildImportedProject(request: ImportRequest): ProjectState {
  const now = nowIso();
  const projectId = newId();
  const item = (
    parentId: string | null,
    type: BinderItem["type"],
    title: string,
    synopsis: string,
    targetWordCount: number,
    sortOrder: number,
  ): BinderItem => ({
    id: newId(),
    parentId,
    type,
    title,
    synopsis,
    status: "draft",
    targetWordCount,
    sortOrder,
    projectId,
    includeInCompile: true,
    metadataJson: "{}",
    createdAt: now,
    updatedAt: now,
  });
  const volume = VOLUME[request.mode];
  const unit = UNIT[request.mode];
  const volumeItem = item(null, "volume", volume.title, volume.synopsis(request.fileName), 50000, 1);
  const unitItem = item(volumeItem.id, "scene", unit.title, unit.synopsis, 30000, 1);
  const chapters = request.chapters.map((c, i) => item(unitItem.id, "chapter", c.title, "", 3000, i + 1));
  const documents: DocumentRecord[] = chapters.map((chapter, i) => ({
    id: newId(),
    binderItemId: chapter.id,
    content: storedChapterText(request.chapters[i].text),
    storagePath: "manuscript/" + volume.title + "/" + chapter.title + ".md",
    format: "markdown",
    contentHash: "",
    updatedAt: now,
  }));
  return {
    id: projectId,
    title: request.title,
    author: request.author || "导入作者",
    targetWordCount: 100000,
    selectedItemId: chapters[0]?.id ?? null,
    binder: [volumeItem, unitItem, ...chapters],
    documents,
    snapshots: [],
    storyEntities: [],
    updatedAt: now,
  };
}
