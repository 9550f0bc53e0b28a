// The new project an import makes: one volume, one unit under it, and one
// chapter per imported chapter, each with its document. A book of hundreds
// of megabytes is converted a slice at a time, so the page keeps answering.
import { newId, nowIso, type BinderItem, type DocumentRecord, type ProjectState } from "../../model/records";
import { plainLineToStored } from "../../model/storedText";
import { nextTask } from "../../host/slices";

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

const storedLine = (line: string) => plainLineToStored(line.replace(/\r$/, ""));

/** Characters of chapter text converted between two pauses. */
const SLICE_CHARS = 1 << 20;

/**
 * The stored text of an imported chapter: each line of the file becomes a
 * paragraph, holding the writer's characters as they are (never markup).
 * Converted a slice of lines at a time, pausing between slices; `done`
 * counts the characters converted since the last pause, across chapters.
 */
export async function storedChapterText(text: string, done = { chars: 0 }): Promise<string> {
  const lines: string[] = [];
  for (let start = 0; start <= text.length; ) {
    const lineFeed = text.indexOf("\n", start);
    const end = lineFeed < 0 ? text.length : lineFeed;
    lines.push(storedLine(text.slice(start, end)));
    done.chars += end + 1 - start;
    start = end + 1;
    if (done.chars >= SLICE_CHARS) {
      done.chars = 0;
      await nextTask();
    }
  }
  return lines.join("\n\n");
}

export interface ImportRequest {
  mode: ImportMode;
  title: string;
  author: string;
  /** The chosen file's name (`single`). */
  fileName: string;
  chapters: ChapterSource[];
}

export async function buildImportedProject(request: ImportRequest): Promise<ProjectState> {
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
  const documents: DocumentRecord[] = [];
  const converted = { chars: 0 };
  for (const [i, chapter] of chapters.entries()) {
    documents.push({
      id: newId(),
      binderItemId: chapter.id,
      content: await storedChapterText(request.chapters[i].text, converted),
      storagePath: "manuscript/" + volume.title + "/" + chapter.title + ".md",
      format: "markdown",
      contentHash: "",
      updatedAt: now,
    });
  }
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
