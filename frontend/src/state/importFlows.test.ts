// An imported book taken into a folder under the data root, against a fake
// back end: sent in parts that each fit a bridge call, refused before
// anything is made when a part could not fit, and its folder taken back when
// a write fails.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { binderItem, projectOf, T0 } from "../model/binderFixtures";
import { activeProjectOf } from "../model/library";
import type { ProjectChanges } from "../model/projectChanges";
import { setItemText } from "../model/projectEdits";
import { createProjectTemplate } from "../model/projects";
import type { DocumentRecord, ProjectState } from "../model/records";
import { MAX_CALL_UNITS } from "../host/shellBinding";
import { saveLibrary } from "../host/libraryStorage";
import { STORAGE_KEYS } from "../host/storageKeys";
import { asLoaded, installFakeBackEnd, installFakePort } from "./fakeBackEnd";
import { IMPORT_FOLDER_LEFT, IMPORT_WRITE_FAILED, PART_CHAPTERS, PART_UNITS, chapterTooLong, takeImportedProject } from "./importFlows";
import { startWorkspace } from "./startWorkspace";
import { createWorkspaceStore, type WorkspaceStore } from "./workspaceStore";

const ROOT = "/srv/novels";
const DIR = `${ROOT}/长夜`;
const FULL_DISK = "写入文件失败: No space left on device (os error 28)";

let store: WorkspaceStore;
let stop: () => void;
let backEnd: ReturnType<typeof installFakeBackEnd>;
let port: ReturnType<typeof installFakePort>;
let discarded: string[];

const settle = () => vi.advanceTimersByTimeAsync(0);

async function startPage() {
  const first = { ...createProjectTemplate(1, "旧书"), dirPath: `${ROOT}/旧书` };
  saveLibrary({ activeProjectId: first.id, projects: [first] }, () => true);
  localStorage.setItem(STORAGE_KEYS.dataRoot, ROOT);
  localStorage.setItem(STORAGE_KEYS.dataRootConfirmed, "true");
  discarded = [];
  backEnd = installFakeBackEnd([first], {
    reserve_project_directory: ({ rootDir, title }: Record<string, string>) => `${rootDir}/${title}`,
    discard_reserved_project_directory: ({ dirPath }: Record<string, string>) => {
      discarded.push(dirPath);
      backEnd.folders.delete(dirPath);
      return null;
    },
  });
  port = installFakePort();
  store = createWorkspaceStore();
  stop = startWorkspace(store);
  await settle();
}

/** Makes the `nth` call of `name` (1-based) into the new folder fail with `error`. */
function failNth(name: string, nth: number, error: string) {
  const invoke = window.__QUILLORA__!.invoke;
  let seen = 0;
  window.__QUILLORA__ = {
    invoke: (n, args) => (n === name && args.dirPath === DIR && ++seen === nth ? Promise.reject(error) : invoke(n, args)),
  };
}

/** A book of `count` chapters; chapter i holds about `sizeOf(i)` characters in paragraphs of 100. */
function longBook(count: number, sizeOf: (i: number) => number): ProjectState {
  const paragraph = "　　" + "夜".repeat(96) + "\n\n";
  const chapters = Array.from({ length: count }, (_, i) => binderItem(`c${i + 1}`, "chapter", null, i + 1, { title: `第${i + 1}章` }));
  const documents = chapters.map((c, i): DocumentRecord => ({
    id: `d${i + 1}`,
    binderItemId: c.id,
    content: paragraph.repeat(Math.ceil(sizeOf(i) / paragraph.length)),
    storagePath: "",
    format: "markdown",
    contentHash: "",
    updatedAt: T0,
  }));
  return projectOf(chapters, documents, { id: "imported", title: "长夜", selectedItemId: "c1" });
}

const take = async (project: ProjectState) => {
  const taking = takeImportedProject(store, project);
  await settle();
  return taking;
};
const active = () => activeProjectOf(store.getState().library);

beforeAll(async () => {
  await import("../host/shellBinding");
});
beforeEach(async () => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  localStorage.clear();
  await startPage();
});
afterEach(() => {
  stop();
  port.restore();
  delete window.__QUILLORA__;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("an imported book into its folder", () => {
  it.each([
    { name: "many short chapters", count: 250, sizeOf: () => 2_000 },
    { name: "a few chapters of megabytes", count: 5, sizeOf: (i: number) => (i === 2 ? PART_UNITS + 100_000 : 1_500_000) },
  ])("$name: in parts no larger than a part, the folder holding the whole book", async ({ count, sizeOf }) => {
    const project = longBook(count, sizeOf);
    backEnd.calls.length = 0;

    expect(await take(project)).toBe(true);

    const placed = { ...project, dirPath: DIR };
    const calls = backEnd.calls.filter((c) => c.args.dirPath === DIR || c.name === "reserve_project_directory");
    expect(calls.map((c) => c.name).slice(0, 2)).toEqual(["reserve_project_directory", "save_project"]);
    expect(JSON.parse(calls[1].args.stateJson).documents).toEqual([]);
    const parts = calls.slice(2);
    expect(parts.every((c) => c.name === "save_project_changes")).toBe(true);
    const largest = Math.max(...project.documents.map((d) => JSON.stringify(d).length));
    for (const part of parts) {
      const sent = (JSON.parse(part.args.changesJson) as ProjectChanges).lists.documents.filter((d) => typeof d !== "number");
      expect(sent.length).toBeLessThanOrEqual(PART_CHAPTERS);
      expect(part.args.changesJson.length).toBeLessThan(Math.max(PART_UNITS, largest) + 64 * 1024);
    }
    expect(parts.length).toBeGreaterThan(1);
    expect(backEnd.folders.get(DIR)).toEqual(asLoaded(placed));
    expect(active()).toEqual(placed);
    expect(port.shown).toEqual([]);

    // The folder is known to hold the book: an edit sends its chapter only.
    backEnd.calls.length = 0;
    const last = project.documents.at(-1)!.binderItemId;
    store.edit((p) => setItemText(p, last, "新的一段。"));
    await store.saver.saveNow();
    expect(backEnd.names()).toEqual(["save_project_changes"]);
    expect(JSON.parse(backEnd.calls[0].args.changesJson).lists.documents.filter((d: unknown) => typeof d !== "number")).toHaveLength(1);
  });

  it.each([
    { name: "the outline", command: "save_project", nth: 1, left: false },
    { name: "the second part", command: "save_project_changes", nth: 2, left: false },
    { name: "the second part, and the folder cannot be removed", command: "save_project_changes", nth: 2, left: true },
  ])("a write that fails ($name) takes back the folder and says why", async ({ command, nth, left }) => {
    const project = longBook(250, () => 500);
    failNth(command, nth, FULL_DISK);
    if (left) backEnd.failing.add("discard_reserved_project_directory");
    const before = store.getState().library;

    expect(await take(project)).toBe(false);

    expect(backEnd.names().filter((n) => n === "discard_reserved_project_directory")).toHaveLength(1);
    expect(discarded).toEqual(left ? [] : [DIR]);
    expect(port.shown).toEqual([IMPORT_WRITE_FAILED + "\n" + FULL_DISK + (left ? "\n" + IMPORT_FOLDER_LEFT + DIR : "")]);
    expect(store.getState().library).toBe(before);
  });

  it("refuses a chapter too long for one call before anything is made", async () => {
    const project = longBook(2, () => 10);
    const huge = "a".repeat(MAX_CALL_UNITS);
    const tooLong = { ...project, documents: project.documents.map((d, i) => (i === 1 ? { ...d, content: huge } : d)) };
    backEnd.calls.length = 0;

    expect(await take(tooLong)).toBe(false);

    expect(backEnd.names()).toEqual([]);
    expect(port.shown).toEqual([chapterTooLong(2, "第2章", MAX_CALL_UNITS)]);
    expect(port.shown[0]).toBe("导入失败：第 2 章「第2章」过长（约 6711 万字），无法写入项目文件夹。请修改分章规则，把它分成更短的章节后再导入。");
  });
});
