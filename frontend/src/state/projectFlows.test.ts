// The project flows against a fake back end and a recording notify port, on
// a workspace store started as the page starts it: switching, moving into
// the data root, restoring a backup, removing, and the saves that must reach
// a project's folder before another project becomes active.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { binderItem, projectOf, T0 } from "../model/binderFixtures";
import { activeProjectOf } from "../model/library";
import { LAST_PROJECT_REASON } from "../model/projectRemoval";
import { setItemText } from "../model/projectEdits";
import { createProjectTemplate } from "../model/projects";
import type { ProjectState } from "../model/records";
import { loadLibrary, saveLibrary } from "../host/libraryStorage";
import { STORAGE_KEYS } from "../host/storageKeys";
import { asLoaded, installFakeBackEnd, installFakePort, type Answer } from "./fakeBackEnd";
import {
  addImportedProject,
  confirmCreateProject,
  importSampleProject,
  loadActiveProjectEarly,
  moveActiveProjectToDataRoot,
  openFolderProject,
  openProjectRemoval,
  readActiveFolderAgain,
  removeProject,
  restoreBackup,
  switchProject,
} from "./projectFlows";
import { activeTextsAccess } from "./folderReads";
import { startWorkspace } from "./startWorkspace";
import { lostEditsText } from "./unsentEdits";
import { createWorkspaceStore, type WorkspaceStore } from "./workspaceStore";

const ROOT = "/srv/novels";
const OLD_TEXT = "旧的一段。";
const NEW_TEXT = "刚写下的一段。";

/** A folder project (or a local one, with `dirPath` undefined) holding one chapter. */
function book(key: string, title: string, dirPath: string | undefined, text = OLD_TEXT): ProjectState {
  const id = `project-${key}`;
  return projectOf(
    [binderItem(`${key}-c1`, "chapter", null, 1, { projectId: id })],
    [{ id: `${key}-doc`, binderItemId: `${key}-c1`, content: text, storagePath: "", format: "markdown", contentHash: "", updatedAt: T0 }],
    { id, title, dirPath, selectedItemId: `${key}-c1`, updatedAt: T0, globalOutline: `${title}的大纲` },
  );
}

const A = book("a", "雾港", `${ROOT}/雾港`);
const B = book("b", "灯下", `${ROOT}/灯下`);

let store: WorkspaceStore;
let stop: () => void;
let backEnd: ReturnType<typeof installFakeBackEnd>;
let port: ReturnType<typeof installFakePort>;

/** The page started over `projects` (the first one active), with a confirmed data root. */
async function startPage(
  projects: ProjectState[],
  options: { script?: Record<string, Answer>; answers?: Parameters<typeof installFakePort>[0]; lost?: string[] } = {},
) {
  saveLibrary({ activeProjectId: projects[0].id, projects }, () => true);
  localStorage.setItem(STORAGE_KEYS.dataRoot, ROOT);
  localStorage.setItem(STORAGE_KEYS.dataRootConfirmed, "true");
  backEnd = installFakeBackEnd(projects, options.script);
  backEnd.lost = options.lost ?? [];
  port = installFakePort(options.answers);
  store = createWorkspaceStore();
  backEnd.activeProject = () => store.getState().library.activeProjectId;
  stop = startWorkspace(store);
  await settle();
}

const settle = () => vi.advanceTimersByTimeAsync(0);
/** The shell's quit hook, with the page's clock run through its wait for keys still on their way. */
const quit = async () => {
  const quitting = window.__quilloraFlushBeforeQuit!();
  await vi.advanceTimersByTimeAsync(100);
  await quitting;
};
const active = () => activeProjectOf(store.getState().library);
const textOf = (project: ProjectState | undefined) => project?.documents[0].content;
const textsAccess = () => activeTextsAccess(store.getState().library, store.getState().folderReads);
/** What the fake back end says of a command named in `failing`. */
const FAILED_COMMAND = "写入文件失败: No space left on device (os error 28)";
const typeInto = (text: string) => store.edit((p) => setItemText(p, p.documents[0].binderItemId, text));

// The bridge loads the shell binding on its first command; loaded here, it
// answers within the fake timers' steps.
beforeAll(async () => {
  await import("../host/shellBinding");
});
beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-03-02T09:00:00.000Z"));
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  localStorage.clear();
});
afterEach(() => {
  stop();
  port.restore();
  delete window.__QUILLORA__;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("switching projects", () => {
  it("saves the edit into the project being left, then shows the other one reloaded from its folder", async () => {
    await startPage([A, B]);
    store.selectEntity("entity-1");
    store.setView("bible");
    typeInto(NEW_TEXT);
    backEnd.calls.length = 0;

    await switchProject(store, B.id);
    await settle();

    // A was loaded at start: only what changed goes.
    expect(backEnd.names()).toEqual(["save_project_changes", "load_project"]);
    expect(backEnd.calls[0]).toMatchObject({ args: { dirPath: A.dirPath }, active: A.id });
    expect(backEnd.calls[1]).toMatchObject({ args: { dirPath: B.dirPath }, active: B.id });
    expect(textOf(backEnd.folders.get(A.dirPath!))).toBe(NEW_TEXT);
    expect(active().id).toBe(B.id);
    expect(store.getState()).toMatchObject({ selectedEntityId: null, view: "write" });
  });

  // Whatever makes another project active, an edit of the one being left
  // that is still waiting for its save, or whose save failed, reaches that
  // project's folder first.
  const C = book("c", "第三本", `${ROOT}/第三本`);
  const created = createProjectTemplate(3, "新书");
  const leaving: Array<{ name: string; run: () => Promise<unknown> }> = [
    { name: "switch", run: () => switchProject(store, B.id) },
    { name: "create", run: () => confirmCreateProject(store, "新书") },
    { name: "open", run: () => openFolderProject(store) },
    { name: "remove", run: () => removeProject(store, A.id) },
    { name: "sample", run: () => importSampleProject(store) },
    { name: "import", run: () => addImportedProject(store, book("i", "导入的书", undefined)) },
  ];
  const script: Record<string, Answer> = {
    create_project_under_root: ({ rootDir, title }: Record<string, string>) => {
      backEnd.folders.set(`${rootDir}/${title}`, asLoaded(created));
      return JSON.stringify({ dirPath: `${rootDir}/${title}`, stateJson: JSON.stringify(created) });
    },
    select_directory_at: C.dirPath,
  };

  describe.each(leaving)("on $name", ({ run }) => {
    it.each([
      { save: "waiting for its debounce", failedFirst: false },
      { save: "that failed", failedFirst: true },
    ])("writes an edit $save before the active project changes", async ({ failedFirst }) => {
      await startPage([A, B], { script });
      backEnd.folders.set(C.dirPath!, asLoaded(C));
      typeInto(NEW_TEXT);
      if (failedFirst) {
        backEnd.failing.add("save_project");
        await vi.advanceTimersByTimeAsync(500);
        expect(store.getState().save.status).toBe("error");
        backEnd.failing.delete("save_project");
      }

      await run();
      await settle();

      const saves = backEnd.saves().filter((c) => c.args.dirPath === A.dirPath);
      expect(saves).toHaveLength(failedFirst ? 2 : 1);
      expect(saves[saves.length - 1].active).toBe(A.id);
      expect(textOf(backEnd.folders.get(A.dirPath!))).toBe(NEW_TEXT);
      expect(active().id).not.toBe(A.id);
    });

    it("then a quit: the stored library lists every project and names the one made active", async () => {
      await startPage([A, B], { script });
      backEnd.folders.set(C.dirPath!, asLoaded(C));

      await run();
      await settle();
      await quit();

      const stored = loadLibrary();
      expect(stored.activeProjectId).toBe(active().id);
      expect(stored.projects.map((p) => p.id)).toEqual(store.getState().library.projects.map((p) => p.id));
    });
  });
});

describe("starting the page", () => {
  // The library stores folder projects without their texts: only the
  // folder's answer can show the chapter.
  it.each([
    { folder: "answers", fails: false, text: NEW_TEXT, access: { kind: "open" } },
    // The editor area says why (no alert over it) and keeps the book read-only.
    { folder: "fails", fails: true, text: "", access: { kind: "failed", reason: FAILED_COMMAND } },
  ])("reads the active book once, from the load sent before the workspace starts, when the folder $folder", async ({ fails, text, access }) => {
    saveLibrary({ activeProjectId: A.id, projects: [A, B] }, () => false);
    localStorage.setItem(STORAGE_KEYS.dataRoot, ROOT);
    localStorage.setItem(STORAGE_KEYS.dataRootConfirmed, "true");
    backEnd = installFakeBackEnd([{ ...A, documents: [{ ...A.documents[0], content: NEW_TEXT }] }, B]);
    port = installFakePort();
    backEnd.held.add("load_project");
    if (fails) backEnd.failing.add("load_project");
    store = createWorkspaceStore();
    backEnd.activeProject = () => store.getState().library.activeProjectId;

    loadActiveProjectEarly(store);
    await settle();
    expect(backEnd.names()).toEqual(["load_project"]);
    stop = startWorkspace(store);
    await settle();
    // Until the folder answers, the book is being read and takes no edit.
    expect(textsAccess()).toEqual({ kind: "reading" });
    typeInto("先打的字");
    expect(textOf(active())).toBe("");
    backEnd.release();
    await settle();

    expect(backEnd.calls.filter((c) => c.name === "load_project").map((c) => c.args.dirPath)).toEqual([A.dirPath]);
    expect(textOf(active())).toBe(text);
    expect(textsAccess()).toMatchObject(access);
    expect(port.shown).toHaveLength(0);
  });
});

describe("a folder book before its folder has answered in this page", () => {
  it("on a switch: read-only and shown as being read until the folder answers, with nothing saved", async () => {
    await startPage([A, B]);
    backEnd.held.add("load_project");
    backEnd.calls.length = 0;
    await switchProject(store, B.id);
    expect(textsAccess()).toEqual({ kind: "reading" });
    typeInto(NEW_TEXT);
    store.edit((p) => ({ ...p, title: "改名" }));
    expect(active()).toMatchObject({ id: B.id, title: "灯下" });
    await store.saver.saveNow();
    expect(backEnd.saves()).toEqual([]);

    backEnd.release();
    await settle();
    expect(textsAccess()).toEqual({ kind: "open" });
    expect(textOf(active())).toBe(OLD_TEXT);
    typeInto(NEW_TEXT);
    await vi.advanceTimersByTimeAsync(500);
    expect(textOf(backEnd.folders.get(B.dirPath!))).toBe(NEW_TEXT);
  });

  it("a folder that cannot be read: the reason, the project kept in the list, and reading it again", async () => {
    await startPage([A, B]);
    backEnd.failing.add("load_project");
    await switchProject(store, B.id);
    await settle();
    expect(textsAccess()).toEqual({ kind: "failed", dirPath: B.dirPath, reason: FAILED_COMMAND });
    expect(store.getState().library.projects.map((p) => p.id)).toEqual([A.id, B.id]);
    typeInto(NEW_TEXT);
    await vi.advanceTimersByTimeAsync(31_000);
    expect(backEnd.saves().filter((c) => c.args.dirPath === B.dirPath)).toEqual([]);

    backEnd.failing.delete("load_project");
    backEnd.held.add("load_project");
    const again = readActiveFolderAgain(store);
    expect(textsAccess()).toEqual({ kind: "reading" });
    await settle();
    backEnd.release();
    await again;
    expect(textsAccess()).toEqual({ kind: "open" });
    expect(textOf(active())).toBe(OLD_TEXT);
  });

  it("an opened folder is read once and open at once", async () => {
    const C = book("c", "第三本", `${ROOT}/第三本`);
    await startPage([A], { script: { select_directory_at: C.dirPath } });
    backEnd.folders.set(C.dirPath!, asLoaded(C));
    await openFolderProject(store);
    expect(textsAccess()).toEqual({ kind: "open" });
    expect(textOf(active())).toBe(OLD_TEXT);
  });
});

describe("opening a folder project", () => {
  it("reads the folder once, and the first save after it sends only what changed", async () => {
    const C = book("c", "第三本", `${ROOT}/第三本`);
    await startPage([A], { script: { select_directory_at: C.dirPath } });
    backEnd.folders.set(C.dirPath!, asLoaded(C));
    backEnd.calls.length = 0;

    await openFolderProject(store);
    await settle();
    expect(backEnd.names()).toEqual(["select_directory_at", "load_project"]);
    expect(active()).toMatchObject({ id: C.id, dirPath: C.dirPath });

    typeInto(NEW_TEXT);
    await vi.advanceTimersByTimeAsync(500);
    expect(backEnd.names()).toEqual(["select_directory_at", "load_project", "save_project_changes"]);
    expect(textOf(backEnd.folders.get(C.dirPath!))).toBe(NEW_TEXT);
    // The folder's copy is the page's project: the same members, the folder path included.
    expect(backEnd.savesTo(C.dirPath!)[0]).toEqual(JSON.parse(JSON.stringify(active())));
  });
});

describe("moving the active project into the data root", () => {
  const outside = book("o", "旧稿", "/home/a/旧稿");
  const copyPath = `${ROOT}/旧稿`;
  const question =
    "将当前项目《旧稿》复制到数据目录？\n\n目标根目录：/srv/novels\n\n迁移会复制一份新项目目录并切换软件使用新目录，不会删除原目录。";
  const done = "项目已迁移到数据目录。原目录未删除，确认无误后可自行备份或清理。";
  const copyScript: Record<string, Answer> = {
    copy_project_to_root: ({ sourceDir }: Record<string, string>) => {
      backEnd.folders.set(copyPath, backEnd.folders.get(sourceDir)!);
      return copyPath;
    },
  };

  it("saves a folder project first, copies its folder and switches to the copy", async () => {
    await startPage([outside, A], { script: copyScript });
    typeInto(NEW_TEXT);
    backEnd.calls.length = 0;

    await moveActiveProjectToDataRoot(store);

    expect(port.shown).toEqual([question, done]);
    expect(backEnd.names()).toEqual(["save_project_changes", "copy_project_to_root", "load_project"]);
    expect(backEnd.calls[1].args).toEqual({ sourceDir: outside.dirPath, rootDir: ROOT, title: "旧稿" });
    expect(active()).toMatchObject({ id: outside.id, dirPath: copyPath, globalOutline: "旧稿的大纲" });
    expect(textOf(active())).toBe(NEW_TEXT);
    expect(store.getState().save.status).toBe("idle");
    // The library is stored at once, with the new folder.
    expect(JSON.parse(localStorage.getItem(STORAGE_KEYS.library)!).projects[0].dirPath).toBe(copyPath);
  
    // The copy is taken as its folder holds it: its first periodic save has nothing to write.
    backEnd.calls.length = 0;
    await vi.advanceTimersByTimeAsync(30_000);
    const sent = backEnd.calls.filter((c) => c.name === "save_project_changes").map((c) => JSON.parse(c.args.changesJson));
    expect(sent.map(({ set, unset, lists }) => ({ set, unset, lists }))).toEqual([{ set: {}, unset: [], lists: {} }]);
  });

  it("copies nothing when the save before the copy fails, and shows the error", async () => {
    await startPage([outside, A], { script: copyScript });
    typeInto(NEW_TEXT);
    backEnd.failing.add("save_project");
    backEnd.calls.length = 0;

    await moveActiveProjectToDataRoot(store);

    expect(backEnd.names()).toEqual(["save_project_changes"]);
    expect(store.getState().save.status).toBe("error");
    expect(port.shown).toEqual([question]);
    expect(active().dirPath).toBe(outside.dirPath);
  });

  it.each([
    { name: "succeeds", saveFails: false, status: "idle", dirPath: `${ROOT}/本地稿`, message: done },
    { name: "cannot write the new folder", saveFails: true, status: "error", dirPath: undefined, message: "迁移失败：无法写入新项目目录。" },
  ])("a local project gets a reserved folder and is saved there: $name", async ({ saveFails, status, dirPath, message }) => {
    const local = book("l", "本地稿", undefined);
    await startPage([local], { script: { reserve_project_directory: `${ROOT}/本地稿` } });
    if (saveFails) backEnd.failing.add("save_project");

    await moveActiveProjectToDataRoot(store);

    expect(backEnd.names()).toEqual(["reserve_project_directory", "save_project"]);
    expect(backEnd.savesTo(`${ROOT}/本地稿`)[0]).toMatchObject({ id: local.id });
    expect(store.getState().save.status).toBe(status);
    expect(active().dirPath).toBe(dirPath);
    expect(port.shown).toEqual(["将当前项目《本地稿》复制到数据目录？\n\n目标根目录：/srv/novels\n\n迁移会复制一份新项目目录并切换软件使用新目录，不会删除原目录。", message]);
  });

  it.each([
    { name: "a project already inside the data root", projects: [A], answers: {}, shown: ["当前项目已经位于数据目录中，无需迁移。"] },
    { name: "a refused confirmation", projects: [outside], answers: { confirm: [false] }, shown: [question] },
  ])("changes nothing for $name", async ({ projects, answers, shown }) => {
    await startPage(projects, { script: copyScript, answers });
    const before = store.getState().library;
    backEnd.calls.length = 0;

    await moveActiveProjectToDataRoot(store);

    expect(port.shown).toEqual(shown);
    expect(backEnd.calls).toEqual([]);
    expect(store.getState().library).toBe(before);
  });
});

describe("restoring a backup", () => {
  const entry = { name: "auto-20260302-090000", type: "auto" as const, time: "2026-03-02 09:00:00" };
  const question = "⚠️ 警告：确定要从备份 [2026-03-02 09:00:00] 还原项目吗？\n当前工作区的所有未保存内容都将被覆盖，该操作不可撤销！";
  const RESTORED = "备份里的一段。";

  it("sends no save from the confirmation until the restored state is loaded, then shows it", async () => {
    await startPage([A], { script: { restore_project_backup: null } });
    store.updateDialogs({ backupsOpen: true });
    typeInto(NEW_TEXT);
    backEnd.held.add("restore_project_backup");
    backEnd.calls.length = 0;

    const restoring = restoreBackup(store, entry);
    await settle();
    expect(store.getState().save.status).toBe("saving");
    // The pending edit's debounce and the periodic save would both fire here.
    await vi.advanceTimersByTimeAsync(60_000);
    expect(backEnd.names()).toEqual(["restore_project_backup"]);

    backEnd.folders.set(A.dirPath!, asLoaded(book("a", "雾港", A.dirPath, RESTORED)));
    backEnd.release();
    await restoring;

    expect(backEnd.names()).toEqual(["restore_project_backup", "load_project"]);
    expect(textOf(active())).toBe(RESTORED);
    expect(store.getState().save.status).toBe("idle");
    expect(store.getState().dialogs.backupsOpen).toBe(false);
    expect(port.shown).toEqual([question, "✓ 成功！项目已还原至备份版本：\n[2026-03-02 09:00:00]"]);
    // Saves run again afterwards, and carry the restored text.
    await vi.advanceTimersByTimeAsync(30_000);
    const saves = backEnd.savesTo(A.dirPath!);
    expect(saves.length).toBeGreaterThan(0);
    for (const saved of saves) expect(textOf(saved)).toBe(RESTORED);
  });

  it.each([
    { name: "the restore fails", script: { restore_project_backup: new Error("文件被占用") }, folderLost: false, message: "错误：还原备份文件失败，请检查目录权限或文件占用。" },
    { name: "the restored folder cannot be loaded", script: { restore_project_backup: null }, folderLost: true, message: "错误：从备份加载项目失败，还原可能不完整。" },
  ])("shows the error and keeps the dialog open when $name", async ({ script, folderLost, message }) => {
    await startPage([A], { script });
    store.updateDialogs({ backupsOpen: true });
    if (folderLost) backEnd.folders.delete(A.dirPath!);

    await restoreBackup(store, entry);

    expect(store.getState().save.status).toBe("error");
    expect(store.getState().dialogs.backupsOpen).toBe(true);
    expect(port.shown[0]).toBe(question);
    expect(port.shown[port.shown.length - 1]).toBe(message);
    // Saves are no longer held back.
    typeInto(NEW_TEXT);
    await vi.advanceTimersByTimeAsync(500);
    expect(backEnd.saves()).not.toHaveLength(0);
  });

  it("does nothing when the writer says no", async () => {
    await startPage([A], { script: { restore_project_backup: null }, answers: { confirm: [false] } });
    backEnd.calls.length = 0;

    await restoreBackup(store, entry);

    expect(port.shown).toEqual([question]);
    expect(backEnd.calls).toEqual([]);
    expect(store.getState().save.status).toBe("idle");
  });
});

describe("removing a project", () => {
  it("is refused for the library's last project", async () => {
    await startPage([A]);

    openProjectRemoval(store, A.id);
    expect(store.getState().dialogs).toMatchObject({ projectRemoval: { blockedReason: LAST_PROJECT_REASON }, countdown: 0 });
    await removeProject(store, A.id);

    expect(store.getState().library.projects.map((p) => p.id)).toEqual([A.id]);
  });

  it("takes the entry out of the library at once; the first remaining project becomes active", async () => {
    const C = book("c", "第三本", `${ROOT}/第三本`);
    await startPage([B, A, C]);
    await switchProject(store, A.id);
    store.setQuery("雾");
    store.setSearchResults([{ itemId: "a-c1", type: "chapter", title: "雾港", preview: "===雾===" }]);
    store.selectEntity("entity-1");
    store.setView("bible");

    openProjectRemoval(store, A.id);
    expect(store.getState().dialogs).toMatchObject({ projectRemoval: { projectId: A.id, title: "雾港", dirPath: A.dirPath }, countdown: 5 });
    await removeProject(store, A.id);

    expect(store.getState().library.projects.map((p) => p.id)).toEqual([B.id, C.id]);
    expect(active().id).toBe(B.id);
    const stored = JSON.parse(localStorage.getItem(STORAGE_KEYS.library)!);
    expect(stored.projects.map((p: ProjectState) => p.id)).toEqual([B.id, C.id]);
    expect(store.getState()).toMatchObject({ query: "", searchResults: [], selectedEntityId: null, view: "write" });
    // The folder stays: nothing but the reload of the new active project is sent.
    await settle();
    expect(backEnd.calls.filter((c) => c.active === B.id && c.name !== "load_project")).toEqual([]);
  });

  it("keeps the active project when another one goes", async () => {
    await startPage([A, B]);
    await removeProject(store, B.id);
    expect(store.getState().library.projects.map((p) => p.id)).toEqual([A.id]);
    expect(active().id).toBe(A.id);
  });
});

describe("quitting", () => {
  it("the shell's quit hook writes the pending edit and resolves once the folder has it", async () => {
    await startPage([A]);
    typeInto(NEW_TEXT);
    backEnd.held.add("save_project");
    let flushed = false;

    const quitting = window.__quilloraFlushBeforeQuit!().then(() => (flushed = true));
    await vi.advanceTimersByTimeAsync(100);
    expect(backEnd.savesTo(A.dirPath!).map(textOf)).toEqual([NEW_TEXT]);
    expect(flushed).toBe(false);

    backEnd.release();
    await quitting;
    expect(textOf(backEnd.folders.get(A.dirPath!))).toBe(NEW_TEXT);

    stop();
    expect(window.__quilloraFlushBeforeQuit).toBeUndefined();
  });
});

describe("quitting while keys are still arriving", () => {
  it("an edit from a key that reaches the page after the quit was asked is written before the page answers", async () => {
    await startPage([A]);
    let flushed = false;
    const quitting = window.__quilloraFlushBeforeQuit!().then(() => (flushed = true));
    await vi.advanceTimersByTimeAsync(30);
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "x" }));
    typeInto(NEW_TEXT);
    await vi.advanceTimersByTimeAsync(30);
    expect(flushed).toBe(false);
    await vi.advanceTimersByTimeAsync(100);
    await quitting;
    expect(textOf(backEnd.folders.get(A.dirPath!))).toBe(NEW_TEXT);
  });

  it("keys the window was given but the page has not yet taken are waited for, however long the gap", async () => {
    await startPage([A]);
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "a" }));
    typeInto("a");
    let flushed = false;
    // The window's view was given three keys; the page has taken one.
    const quitting = window.__quilloraFlushBeforeQuit!(3).then(() => (flushed = true));
    await vi.advanceTimersByTimeAsync(400);
    expect(flushed).toBe(false);
    for (const text of ["ab", NEW_TEXT]) {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "b" }));
      typeInto(text);
    }
    await vi.advanceTimersByTimeAsync(150);
    await quitting;
    expect(textOf(backEnd.folders.get(A.dirPath!))).toBe(NEW_TEXT);
  });

  it("a page that keeps receiving keys still answers within four seconds, below the shell's limit", async () => {
    await startPage([A]);
    let flushed = false;
    const quitting = window.__quilloraFlushBeforeQuit!().then(() => (flushed = true));
    for (let t = 0; t < 4400 && !flushed; t += 20) {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "x" }));
      await vi.advanceTimersByTimeAsync(20);
    }
    await quitting;
    expect(flushed).toBe(true);
  });
});

describe("edits not yet in the folder, told to the back end that outlives the page", () => {
  it("names the chapter once per burst, clears it once the folder has every edit, keeps it after a failed save", async () => {
    await startPage([A]);
    const chapter = active().binder[0].title;
    // The start asks what an earlier page left.
    expect(backEnd.notes).toEqual([[]]);
    for (const text of ["一", "一二", "一二三"]) typeInto(text);
    await settle();
    expect(backEnd.notes).toEqual([[], [chapter]]);
    await vi.advanceTimersByTimeAsync(300);
    expect(textOf(backEnd.folders.get(A.dirPath!))).toBe("一二三");
    expect(backEnd.notes).toEqual([[], [chapter], []]);

    backEnd.failing.add("save_project");
    typeInto("写不进去");
    await vi.advanceTimersByTimeAsync(300);
    expect(store.getState().save.status).toBe("error");
    expect(backEnd.notes.at(-1)).toEqual([chapter]);
    backEnd.failing.clear();
    typeInto("又写进去了");
    await vi.advanceTimersByTimeAsync(300);
    expect(backEnd.notes.at(-1)).toEqual([]);
    expect(port.shown).toEqual([]);
  });

  it("a page started after its web process died names the chapters to check", async () => {
    await startPage([A], { lost: ["第一章", "第二章"] });
    expect(port.shown).toEqual([lostEditsText(["第一章", "第二章"])]);
    expect(port.shown[0]).toBe("编辑页面意外退出并已重新载入。章节“第一章”、“第二章”在退出前约 1 秒内输入的文字可能未保存，请检查。");
  });
});
