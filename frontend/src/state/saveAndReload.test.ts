// What a restart finds after a folder save: the library in local storage,
// the folder, and the reload on activation that chooses between them. The
// fake back end commits its database (the project's `updatedAt` with it)
// before it writes the chapter files, as the real one does, so a file that
// cannot be written leaves a folder whose time equals the page's.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { binderItem, projectOf, T0 } from "../model/binderFixtures";
import { addChapter, localDateKey, renameItem, setItemText, setItemStatus } from "../model/projectEdits";
import { saveLibrary } from "../host/libraryStorage";
import { activeProjectOf } from "../model/library";
import { STORAGE_KEYS } from "../host/storageKeys";
import { installFakePort } from "./fakeBackEnd";
import { readActiveFolderAgain, reloadOnActivation } from "./projectFlows";
import { activeTextsAccess } from "./folderReads";
import type { ProjectState } from "../model/records";
import { createWorkspaceStore } from "./workspaceStore";
import { applyChanges } from "./fakeBackEnd";
import type { ProjectChanges } from "../model/projectChanges";

const DIR = "/novels/雨夜";
const OLD_TEXT = "旧的一段。";
const NEW_TEXT = "刚写下的一段。";

const book: ProjectState = projectOf([binderItem("c1", "chapter", null)], [
  { id: "doc-c1", binderItemId: "c1", content: OLD_TEXT, storagePath: "", format: "markdown", contentHash: "", updatedAt: T0 },
], { id: "book", dirPath: DIR, selectedItemId: "c1" });

/** The project folder behind `save_project` and `load_project`. */
function fakeFolder() {
  const { dirPath: _, ...state } = book;
  const folder = {
    database: state as ProjectState,
    files: new Map(book.documents.map((d) => [d.id, d.content])),
    chapterWritesFail: false,
    unreadable: false,
    /** Saves that never answer, as when the program ends while one runs. */
    savesHang: false,
    saves: 0,
    /** While set, a load answers only once it resolves. */
    loadGate: null as Promise<void> | null,
  };
  // The state the back end last loaded or saved: the base of change sets.
  let known: ProjectState | null = null;
  const invoke = async (name: string, args: Record<string, string>): Promise<unknown> => {
    if (name === "save_project_changes") {
      const next = known && applyChanges(known, JSON.parse(args.changesJson) as ProjectChanges);
      if (!next) return false;
      await invoke("save_project", { dirPath: args.dirPath, stateJson: JSON.stringify(next) });
      return true;
    }
    if (name === "save_project") {
      folder.saves += 1;
      if (folder.savesHang) return new Promise(() => {});
      const sent = JSON.parse(args.stateJson) as ProjectState;
      known = null;
      folder.database = { ...sent, documents: sent.documents.map((d) => ({ ...d, storagePath: `manuscript/${d.id}.md` })) };
      if (folder.chapterWritesFail) throw "写入章节文件失败：Is a directory (os error 21)";
      for (const d of sent.documents) folder.files.set(d.id, d.content);
      known = sent;
      return null;
    }
    if (name === "load_project") {
      if (folder.loadGate) await folder.loadGate;
      if (folder.unreadable) throw "打开项目数据库失败：unable to open database file";
      const { database } = folder;
      known = { ...database, dirPath: args.dirPath, documents: database.documents.map((d) => ({ ...d, content: folder.files.get(d.id) ?? "" })) };
      return JSON.stringify({ ...database, documents: database.documents.map((d) => ({ ...d, content: folder.files.get(d.id) ?? "" })) });
    }
    throw `Command ${name} not found`;
  };
  return { folder, invoke };
}

/** One run of the page: the workspace store over the library in local storage, with its save timers running. */
function startPage() {
  const store = createWorkspaceStore();
  store.saver.start();
  const chapter = () => activeProjectOf(store.getState().library).documents[0];
  return { store, saver: store.saver, chapter };
}

// The bridge loads the shell binding on its first command; loaded here, it
// answers within the fake timers' steps.
beforeAll(async () => {
  await import("../host/shellBinding");
});
beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-03-01T08:00:00.000Z"));
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  localStorage.clear();
  saveLibrary({ activeProjectId: book.id, projects: [book] }, () => true);
});
afterEach(() => {
  delete window.__QUILLORA__;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("a restart after typing into a folder project", () => {
  it.each([
    { save: "failed after the database was committed", fails: true, text: NEW_TEXT, storagePath: "", savedAgain: true },
    { save: "succeeded", fails: false, text: NEW_TEXT, storagePath: "manuscript/doc-c1.md", savedAgain: false },
  ])("when the save $save", async ({ fails, text, storagePath, savedAgain }) => {
    const { folder, invoke } = fakeFolder();
    window.__QUILLORA__ = { invoke };
    folder.chapterWritesFail = fails;

    // The writer types, the debounced save runs, then the program quits
    // (which writes what is pending once more).
    const first = startPage();
    await reloadOnActivation(first.store, book.id);
    vi.advanceTimersByTime(1000);
    first.store.updateActiveProject((p) => setItemText(p, "c1", NEW_TEXT));
    first.saver.markEdited();
    await vi.advanceTimersByTimeAsync(500);
    expect(first.saver.state.status).toBe(fails ? "error" : "saved");
    await first.saver.flush();
    first.saver.dispose();
    expect(folder.files.get("doc-c1")).toBe(fails ? OLD_TEXT : NEW_TEXT);

    // Restarted; whatever kept the file from being written is gone.
    folder.chapterWritesFail = false;
    const savesBefore = folder.saves;
    vi.advanceTimersByTime(60_000);
    const second = startPage();
    await reloadOnActivation(second.store, book.id);
    expect(second.chapter().content).toBe(text);
    // A folder state taken over carries the paths the back end gave it.
    expect(second.chapter().storagePath).toBe(storagePath);

    await vi.advanceTimersByTimeAsync(500);
    expect(folder.saves > savesBefore).toBe(savedAgain);
    expect(folder.files.get("doc-c1")).toBe(NEW_TEXT);
    second.saver.dispose();
  });
});

describe("a restart with the folder project kept in local storage without its texts", () => {
  const storedText = () => localStorage.getItem(STORAGE_KEYS.library) ?? "";

  it("takes the texts from the folder, even when the page ended before its last save reached the folder", async () => {
    const { folder, invoke } = fakeFolder();
    window.__QUILLORA__ = { invoke };
    const first = startPage();
    await reloadOnActivation(first.store, book.id);
    first.store.updateActiveProject((p) => setItemText(p, "c1", NEW_TEXT));
    first.saver.markEdited();
    await vi.advanceTimersByTimeAsync(500);
    expect(folder.files.get("doc-c1")).toBe(NEW_TEXT);
    expect(storedText()).not.toContain(NEW_TEXT);

    // The next edit reaches local storage, stamped later than the folder,
    // but the program ends before the folder has it.
    folder.savesHang = true;
    first.store.updateActiveProject((p) => setItemText(p, "c1", NEW_TEXT + "未落盘"));
    first.saver.markEdited();
    await vi.advanceTimersByTimeAsync(500);
    first.saver.dispose();
    folder.savesHang = false;

    const savesBefore = folder.saves;
    const second = startPage();
    expect(second.chapter().content).toBe("");
    await reloadOnActivation(second.store, book.id);
    expect(second.chapter().content).toBe(NEW_TEXT);
    await vi.advanceTimersByTimeAsync(31_000);
    expect(folder.saves).toBe(savesBefore + 1);
    expect(folder.files.get("doc-c1")).toBe(NEW_TEXT);
    second.saver.dispose();
  });

  it("keeps the entry of a folder it cannot read, says why, takes no edit and sends nothing there until it is read again", async () => {
    const { folder, invoke } = fakeFolder();
    window.__QUILLORA__ = { invoke };
    const port = installFakePort();
    const first = startPage();
    await reloadOnActivation(first.store, book.id);
    await first.saver.flush();
    await vi.advanceTimersByTimeAsync(31_000);
    first.saver.dispose();
    expect(storedText()).toContain(book.dirPath);
    expect(storedText()).not.toContain(OLD_TEXT);

    folder.unreadable = true;
    const savesBefore = folder.saves;
    const second = startPage();
    const access = () => activeTextsAccess(second.store.getState().library, second.store.getState().folderReads);
    await reloadOnActivation(second.store, book.id);
    // The editor area says why; no alert stands over it.
    expect(access()).toEqual({ kind: "failed", dirPath: DIR, reason: "打开项目数据库失败：unable to open database file" });
    expect(port.shown).toEqual([]);
    // What the writer tries to type is not taken; saves of every kind come and go.
    second.store.edit((p) => setItemText(p, "c1", "读不到文件夹时写的。"));
    expect(second.chapter().content).toBe("");
    await second.saver.saveNow();
    await vi.advanceTimersByTimeAsync(61_000);
    await second.saver.flush();
    expect(folder.saves).toBe(savesBefore);
    expect(second.saver.state.status).not.toBe("saved");
    expect(folder.files.get("doc-c1")).toBe(OLD_TEXT);

    // Read again once the folder can be: its texts, and the book open.
    folder.unreadable = false;
    await readActiveFolderAgain(second.store);
    expect(access()).toEqual({ kind: "open" });
    expect(second.chapter().content).toBe(OLD_TEXT);
    second.saver.dispose();
    folder.unreadable = true;

    // A restart: the entry is there and its texts come from the folder.
    folder.unreadable = false;
    const third = startPage();
    expect(third.store.getState().library.projects.map((p) => p.id)).toEqual([book.id]);
    await reloadOnActivation(third.store, book.id);
    expect(third.chapter().content).toBe(OLD_TEXT);
    third.saver.dispose();
    port.restore();
  });
});

describe("keys typed at start, while the folder book is being read", () => {
  it("are not taken, nothing is saved until the folder answers, and the chapter file keeps its text", async () => {
    const { folder, invoke } = fakeFolder();
    window.__QUILLORA__ = { invoke };
    // A library stored as the page stores a folder book: without its texts.
    saveLibrary({ activeProjectId: book.id, projects: [book] }, () => false);
    let answer = () => {};
    folder.loadGate = new Promise<void>((go) => (answer = go));
    const page = startPage();
    const access = () => activeTextsAccess(page.store.getState().library, page.store.getState().folderReads);
    const reading = reloadOnActivation(page.store, book.id);
    expect(access()).toEqual({ kind: "reading" });

    // Keys, Ctrl+S, and every timer while the folder is slow to answer.
    page.store.edit((p) => setItemText(p, "c1", "qqalpha"));
    expect(page.chapter().content).toBe("");
    await page.saver.saveNow();
    await vi.advanceTimersByTimeAsync(31_000);
    expect(folder.saves).toBe(0);

    answer();
    await reading;
    expect(access()).toEqual({ kind: "open" });
    expect(page.chapter().content).toBe(OLD_TEXT);
    // The save the refused ones left pending sends nothing the folder lacks.
    await vi.advanceTimersByTimeAsync(11_000);
    expect(folder.files.get("doc-c1")).toBe(OLD_TEXT);

    // Typed once shown: the folder's whole text and the keys.
    page.store.edit((p) => setItemText(p, "c1", OLD_TEXT + "bravo"));
    await vi.advanceTimersByTimeAsync(500);
    expect(folder.files.get("doc-c1")).toBe(OLD_TEXT + "bravo");
    page.saver.dispose();
  });
});

describe("local storage while typing into a folder project kept there without its texts", () => {
  const storedText = () => localStorage.getItem(STORAGE_KEYS.library) ?? "";
  const type = (page: ReturnType<typeof startPage>, text: string) => {
    page.store.updateActiveProject((p) => setItemText(p, "c1", text));
    page.saver.markEdited();
  };
  /** A page over the folder, loaded from it, with one save done since. */
  async function loadedPage() {
    const { folder, invoke } = fakeFolder();
    window.__QUILLORA__ = { invoke };
    const page = startPage();
    await reloadOnActivation(page.store, book.id);
    type(page, "第一句。");
    await vi.advanceTimersByTimeAsync(500);
    expect(page.saver.state.status).toBe("saved");
    return { folder, page };
  }

  it("saves typed text to the folder without rewriting local storage, and a restart finds text and daily count", async () => {
    const { folder, page } = await loadedPage();
    const stored = storedText();
    const savesBefore = folder.saves;
    type(page, "第一句。第二句话写在这里。");
    await vi.advanceTimersByTimeAsync(500);
    type(page, "第一句。第二句话写在这里。第三句。");
    await vi.advanceTimersByTimeAsync(500);
    expect(folder.saves).toBe(savesBefore + 2);
    expect(folder.files.get("doc-c1")).toBe("第一句。第二句话写在这里。第三句。");
    expect(storedText()).toBe(stored);
    const typedToday = activeProjectOf(page.store.getState().library).dailyWordCounts?.[localDateKey(new Date())];
    page.saver.dispose();

    const second = startPage();
    await reloadOnActivation(second.store, book.id);
    expect(second.chapter().content).toBe("第一句。第二句话写在这里。第三句。");
    expect(activeProjectOf(second.store.getState().library).dailyWordCounts?.[localDateKey(new Date())]).toBe(typedToday);
    second.saver.dispose();
  });

  it.each([
    { edit: "a renamed chapter", change: (p: ProjectState) => renameItem(p, "c1", "改过的章名") },
    { edit: "a chapter's status", change: (p: ProjectState) => setItemStatus(p, "c1", "done") },
    { edit: "a new chapter", change: (p: ProjectState) => addChapter(p, "c1") },
    { edit: "typing together with another change", change: (p: ProjectState) => ({ ...setItemText(p, "c1", "又一句。"), title: "新书名" }) },
  ])("writes local storage for $edit", async ({ change }) => {
    const { folder, page } = await loadedPage();
    const stored = storedText();
    const savesBefore = folder.saves;
    page.store.updateActiveProject(change);
    page.saver.markEdited();
    await vi.advanceTimersByTimeAsync(500);
    expect(folder.saves).toBe(savesBefore + 1);
    expect(storedText()).not.toBe(stored);
    const { dirPath: _, ...shown } = activeProjectOf(page.store.getState().library);
    const kept = JSON.parse(storedText()).projects[0];
    expect(kept.binder).toEqual(shown.binder);
    expect(kept.title).toBe(shown.title);
    page.saver.dispose();
  });

  it("a failed folder save after unwritten ones puts the typed text into local storage, and a restart sends it to the folder", async () => {
    const { folder, page } = await loadedPage();
    type(page, "第一句。已落盘的第二句。");
    await vi.advanceTimersByTimeAsync(500);
    folder.chapterWritesFail = true;
    type(page, "第一句。已落盘的第二句。没能落盘的第三句。");
    await vi.advanceTimersByTimeAsync(500);
    expect(page.saver.state.status).toBe("error");
    expect(storedText()).toContain("没能落盘的第三句。");
    page.saver.dispose();

    folder.chapterWritesFail = false;
    const second = startPage();
    await reloadOnActivation(second.store, book.id);
    expect(second.chapter().content).toBe("第一句。已落盘的第二句。没能落盘的第三句。");
    await vi.advanceTimersByTimeAsync(500);
    expect(folder.files.get("doc-c1")).toBe("第一句。已落盘的第二句。没能落盘的第三句。");
    second.saver.dispose();
  });
});

describe("the first periodic save after opening a folder book", () => {
  const thread = { id: "t1", name: "主线", color: "#cc0000" };
  const pageMembers = { globalOutline: "大纲", worldRules: "世界规则", mainPlotline: "主线梗概", timelineThreads: [thread], dailyWordCounts: { "2026-02-28": 300 } };
  it.each([
    { folderHas: "every page member the library copy has", lacks: [], sends: {} },
    { folderHas: "no world notes, which the library copy has", lacks: ["worldRules"], sends: { worldRules: "世界规则" } },
  ])("when the folder holds $folderHas", async ({ lacks, sends }) => {
    const { folder, invoke } = fakeFolder();
    const inFolder: Record<string, unknown> = { ...folder.database, ...pageMembers };
    for (const key of lacks) delete inFolder[key];
    folder.database = inFolder as unknown as ProjectState;
    saveLibrary({ activeProjectId: book.id, projects: [{ ...book, ...pageMembers }] }, () => true);
    const sent: ProjectChanges[] = [];
    window.__QUILLORA__ = {
      invoke: (name: string, args: Record<string, string>) => {
        if (name === "save_project_changes") sent.push(JSON.parse(args.changesJson) as ProjectChanges);
        return invoke(name, args);
      },
    };
    const page = startPage();
    await reloadOnActivation(page.store, book.id);
    await vi.advanceTimersByTimeAsync(31_000);
    // Only what the folder lacks is sent: a book left as it was opened
    // sends a change set with nothing to write.
    const base = { id: book.id, updatedAt: book.updatedAt };
    expect(sent).toEqual([{ base, set: sends, unset: [], lists: {} }]);
    // Every later periodic save still asks the folder, with nothing to write.
    await vi.advanceTimersByTimeAsync(30_000);
    expect(sent).toEqual([{ base, set: sends, unset: [], lists: {} }, { base, set: {}, unset: [], lists: {} }]);
    page.saver.dispose();
  });
});
