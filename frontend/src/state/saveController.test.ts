import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ProjectLibrary, ProjectState, SaveStatus } from "../model/records";
import { demoProject } from "../model/projects";
import { DEBOUNCE_MS, MAX_WAIT_MS, NOT_READ_FAILURE, SaveController } from "./saveController";
import { applyChanges } from "./fakeBackEnd";
import type { ChangesOutcome } from "../host/bridge";

interface Call {
  dirPath: string;
  /** The state the folder holds once the call has succeeded. */
  state: ProjectState;
  /** A whole state, or only what changed since the folder's known state. */
  kind: "whole" | "changes";
  /** What the call sent: its JSON text's length. */
  sent: number;
  /** true: written; false: failed, with the back end's reason; "no-base" (changes only): the back end knows no such base. */
  finish(outcome: boolean | "no-base", reason?: string): void;
}

/** A controller over one folder project whose back-end saves finish when the test says so. */
function setup(opts: { folder?: boolean; storageFull?: boolean; read?: boolean } = {}) {
  // Whether the page has read the folder's texts; read unless the test says otherwise.
  const reads = { read: opts.read ?? true };
  const project: ProjectState = { ...demoProject, dirPath: opts.folder === false ? undefined : "/novels/a" };
  let library: ProjectLibrary = { activeProjectId: project.id, projects: [project] };
  const calls: Call[] = [];
  // The folder's state after each successful call, as the back end keeps it.
  const lastWritten = new Map<string, ProjectState>();
  const statuses: SaveStatus[] = [];
  const stored: string[] = [];
  const saver = new SaveController({
    getLibrary: () => library,
    setLibrary: (next) => (library = next),
    writeLibrary: (lib) => {
      if (opts.storageFull) return false;
      stored.push(JSON.stringify(lib));
      return true;
    },
    isDesktopHost: () => true,
    isFolderProject: (d) => !!d,
    textsRead: () => reads.read,
    saveProject: (dirPath, state, failed) =>
      new Promise<boolean>((finish) =>
        calls.push({ dirPath, state, kind: "whole", sent: JSON.stringify(state).length, finish: (o, reason) => {
          if (o === true) lastWritten.set(dirPath, state);
          if (o === false && reason) failed(reason);
          finish(o === true);
        } }),
      ),
    saveProjectChanges: (dirPath, changes, failed) =>
      new Promise<ChangesOutcome>((finish) => {
        const base = lastWritten.get(dirPath);
        const state = base && applyChanges(base, changes);
        if (!state) throw new Error("a change set the back end could not apply");
        calls.push({
          dirPath,
          state,
          kind: "changes",
          sent: JSON.stringify(changes).length,
          finish: (o, reason) => {
            if (o === true) lastWritten.set(dirPath, state);
            if (o === false && reason) failed(reason);
            finish(o === "no-base" ? "no-base" : o ? "saved" : "failed");
          },
        });
      }),
    onChange: (s) => {
      if (statuses[statuses.length - 1] !== s.status) statuses.push(s.status);
    },
  });
  saver.start();
  const change = (next: (p: ProjectState) => ProjectState) => {
    library = { ...library, projects: [next(library.projects[0])] };
    saver.libraryChanged();
    saver.markEdited();
  };
  const edit = (title: string) => change((p) => ({ ...p, title }));
  /** The back end knows the folder holds `state`, as after a load. */
  const folderHolds = (state: ProjectState) => lastWritten.set(state.dirPath as string, state);
  return { saver, calls, statuses, stored, edit, change, folderHolds, reads, library: () => library };
}

const settle = () => vi.advanceTimersByTimeAsync(0);

describe("save controller", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("saves once, 250 ms after the last edit of a short burst, then turns saved and idle", async () => {
    const { saver, calls, statuses, edit } = setup();
    edit("a");
    await vi.advanceTimersByTimeAsync(200);
    edit("ab");
    await vi.advanceTimersByTimeAsync(DEBOUNCE_MS - 1);
    expect(calls).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toHaveLength(1);
    expect(calls[0].state.title).toBe("ab");
    const before = saver.state.lastSavedAt;
    vi.setSystemTime(Date.now() + 5);
    calls[0].finish(true);
    await settle();
    expect(saver.state.status).toBe("saved");
    expect(saver.state.lastSavedAt).not.toBe(before);
    await vi.advanceTimersByTimeAsync(1999);
    expect(saver.state.status).toBe("saved");
    await vi.advanceTimersByTimeAsync(1);
    expect(statuses).toEqual(["saving", "saved", "idle"]);
    // Idle: only the periodic save's interval is left ticking.
    expect(vi.getTimerCount()).toBe(1);
  });

  // Keys every `gap` ms for 5 s, each save answering `answerMs` after it
  // was sent: no key waits longer than the max-wait (or a running save) to
  // leave the page, though the quiet time after the last key never comes.
  it.each([
    { name: "steady typing, quick saves", gap: 100, answerMs: 50 },
    { name: "keys just inside the quiet time", gap: DEBOUNCE_MS - 10, answerMs: 50 },
    { name: "saves slower than the bound", gap: 100, answerMs: 1500 },
  ])("continuous typing leaves the page at least once a second: $name", async ({ gap, answerMs }) => {
    const { calls, edit } = setup();
    const typed: { key: string; at: number }[] = [];
    const sentAt: number[] = [];
    let answered = 0;
    for (let t = 0; t < 5000; t += gap) {
      typed.push({ key: `k${t}`, at: Date.now() });
      edit(`k${t}`);
      await vi.advanceTimersByTimeAsync(gap);
      while (sentAt.length < calls.length) sentAt.push(Date.now());
      while (answered < calls.length && Date.now() - sentAt[answered] >= answerMs) calls[answered++].finish(true);
      await settle();
    }
    const carriedBy = (index: number) => calls.findIndex((c) => typed.findIndex((k) => k.key === c.state.title) >= index);
    let longest = 0;
    typed.forEach(({ at }, index) => {
      const call = carriedBy(index);
      if (call >= 0) longest = Math.max(longest, sentAt[call] - at);
    });
    expect(carriedBy(0)).toBe(0);
    // Answers and sends are seen a step (`gap`) late.
    expect(longest).toBeLessThanOrEqual(Math.max(MAX_WAIT_MS, answerMs + gap) + gap);
  });

  it("an edit during an in-flight save keeps saving and is written by a second save", async () => {
    const { saver, calls, edit } = setup();
    edit("first");
    await vi.advanceTimersByTimeAsync(500);
    expect(calls).toHaveLength(1);
    edit("second");
    // The first save answers after the edit: not reported as saved.
    calls[0].finish(true);
    await settle();
    expect(saver.state.status).toBe("saving");
    // The second save waits until the first is done, then sends the newer state.
    await vi.advanceTimersByTimeAsync(500);
    expect(calls).toHaveLength(2);
    expect(calls[1].state.title).toBe("second");
    calls[1].finish(true);
    await settle();
    expect(saver.state.status).toBe("saved");
  });

  it("never runs two saves at once: a debounce during a slow save queues behind it", async () => {
    const { calls, edit } = setup();
    edit("one");
    await vi.advanceTimersByTimeAsync(500);
    edit("two");
    await vi.advanceTimersByTimeAsync(2000);
    expect(calls).toHaveLength(1);
    calls[0].finish(true);
    await settle();
    expect(calls).toHaveLength(2);
    expect(calls[1].state.title).toBe("two");
  });

  it.each([
    { name: "success moves the last saved time only", ok: true, status: "idle", timeMoves: true },
    { name: "failure shows the error and keeps the time", ok: false, status: "error", timeMoves: false },
  ])("periodic save after 30 s of quiet: $name", async ({ ok, status, timeMoves }) => {
    const { saver, calls } = setup();
    const before = saver.state.lastSavedAt;
    await vi.advanceTimersByTimeAsync(29999);
    expect(calls).toHaveLength(0);
    vi.setSystemTime(Date.now() + 10);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toHaveLength(1);
    calls[0].finish(ok);
    await settle();
    expect(saver.state.status).toBe(status);
    expect(saver.state.lastSavedAt !== before).toBe(timeMoves);
  });

  it("keeps the periodic save quiet while changes keep coming", async () => {
    const { calls, saver } = setup();
    for (let i = 0; i < 10; i += 1) {
      await vi.advanceTimersByTimeAsync(20000);
      saver.libraryChanged();
    }
    expect(calls).toHaveLength(0);
  });

  it("suspend waits for a running save and drops pending ones until resumed", async () => {
    const { saver, calls, edit } = setup();
    edit("before restore");
    await vi.advanceTimersByTimeAsync(500);
    edit("pending");
    let suspended = false;
    const suspending = saver.suspend().then(() => (suspended = true));
    await settle();
    expect(suspended).toBe(false);
    saver.setOperationStatus("saving");
    calls[0].finish(true);
    await suspending;
    // The running save ended during the restore: it does not claim "saved".
    expect(saver.state.status).toBe("saving");
    await vi.advanceTimersByTimeAsync(60000);
    expect(calls).toHaveLength(1);
    saver.resume();
    saver.setOperationStatus("idle");
    edit("after");
    await vi.advanceTimersByTimeAsync(500);
    expect(calls).toHaveLength(2);
  });

  it("flush writes a pending edit at once and resolves after it", async () => {
    const { saver, calls, edit } = setup();
    edit("typed just before switching");
    const flushed = saver.flush();
    await settle();
    expect(calls).toHaveLength(1);
    calls[0].finish(true);
    expect(await flushed).toBe(true);
    expect(saver.state.status).toBe("saved");
  });

  it("a save that fails while a backup is being restored leaves the library to the restore", async () => {
    const { saver, calls, stored, edit, library } = setup();
    edit("before restore");
    await vi.advanceTimersByTimeAsync(500);
    const before = library();
    const storedBefore = stored.length;
    const suspending = saver.suspend();
    calls[0].finish(false);
    await suspending;
    expect(library()).toBe(before);
    expect(stored).toHaveLength(storedBefore);
  });

  it("a failed save is tried again by itself, backing off to 10 s, until one succeeds; then no timer tries again", async () => {
    const { saver, calls, stored, edit } = setup();
    edit("写满了");
    await vi.advanceTimersByTimeAsync(500);
    const full = "磁盘空间不足（/novels/a）：No space left on device (os error 28)";
    // The first save sends the whole state, the tries after it what changed since the folder's last state.
    calls[0].finish(false, full);
    await settle();
    expect(saver.state).toMatchObject({ status: "error", failure: full });
    const writes = stored.length;
    // The waits between tries, each one just missed and then met.
    for (const wait of [2000, 4000, 8000, 10000]) {
      const tried = calls.length;
      await vi.advanceTimersByTimeAsync(wait - 1);
      expect(calls).toHaveLength(tried);
      await vi.advanceTimersByTimeAsync(1);
      expect(calls).toHaveLength(tried + 1);
      expect(calls[tried].state.title).toBe("写满了");
      calls[tried].finish(false, full);
      await settle();
      expect(saver.state.status).toBe("error");
    }
    // Local storage took the library at the failure; the same library is not written again by every try.
    expect(stored).toHaveLength(writes);
    // Space is back: the next try (the periodic save, 30 s after the edit,
    // comes before the retry 10 s after the last one) writes, and the
    // failure clears without another edit.
    const before = calls.length;
    await vi.advanceTimersByTimeAsync(10000);
    expect(calls).toHaveLength(before + 1);
    calls[before].finish(true);
    await settle();
    expect(saver.state).toMatchObject({ status: "saved", failure: "" });
    // No try follows; only the periodic save asks the folder, every 30 s.
    const answered = calls.length;
    for (let t = 0; t < 120; t += 1) {
      await vi.advanceTimersByTimeAsync(1000);
      for (const call of calls.slice(answered)) call.finish(true);
    }
    expect(calls.length - answered).toBe(4);
    const tried = calls.length;
    // A later failure starts again from the shortest wait.
    edit("又写满了");
    await vi.advanceTimersByTimeAsync(500);
    calls[tried].finish(false, full);
    await settle();
    await vi.advanceTimersByTimeAsync(2000);
    expect(calls).toHaveLength(tried + 2);
  });

  it("refused local storage: a folder project is still saved, a local one fails", async () => {
    const folder = setup({ storageFull: true });
    folder.edit("x");
    await vi.advanceTimersByTimeAsync(500);
    expect(folder.saver.state.storageRefused).toBe(true);
    expect(folder.calls).toHaveLength(1);
    folder.calls[0].finish(true);
    await settle();
    expect(folder.saver.state.status).toBe("saved");

    const local = setup({ folder: false, storageFull: true });
    local.edit("y");
    await vi.advanceTimersByTimeAsync(500);
    expect(local.calls).toHaveLength(0);
    expect(local.saver.state.status).toBe("error");
    expect(local.saver.state.storageRefused).toBe(true);
  });

  describe("what a folder save sends", () => {
    /** Types `text` into the first document, as the editor does: a new record for it, the others kept. */
    const typeInto = (text: string) => (p: ProjectState) => ({
      ...p,
      documents: p.documents.map((d, i) => (i === 0 ? { ...d, content: d.content + text } : d)),
    });

    it("the first save sends the whole state, later ones what changed, and the folder ends up with every edit", async () => {
      const { calls, change } = setup();
      change(typeInto("一"));
      await vi.advanceTimersByTimeAsync(500);
      calls[0].finish(true);
      await settle();
      change(typeInto("二"));
      await vi.advanceTimersByTimeAsync(500);
      calls[1].finish(true);
      await settle();
      expect(calls.map((c) => c.kind)).toEqual(["whole", "changes"]);
      expect(calls[1].sent).toBeLessThan(calls[0].sent / 2);
      expect(calls[1].state.documents[0].content).toBe(demoProject.documents[0].content + "一二");
      expect(calls[1].state.documents.slice(1)).toEqual(demoProject.documents.slice(1));
    });

    it.each([
      { name: "a failed change set: its edits go again with the next one", outcome: false as const },
      { name: "a change set whose base the back end lacks: the whole state at once", outcome: "no-base" as const },
    ])("$name", async ({ outcome }) => {
      const { saver, calls, change, folderHolds, library } = setup();
      folderHolds(library().projects[0]);
      saver.noteFolderState("/novels/a", library().projects[0]);
      change(typeInto("失"));
      await vi.advanceTimersByTimeAsync(500);
      expect(calls[0].kind).toBe("changes");
      calls[0].finish(outcome);
      await settle();
      if (outcome === "no-base") {
        expect(calls[1]).toMatchObject({ kind: "whole" });
        calls[1].finish(true);
        await settle();
        expect(saver.state.status).toBe("saved");
        return;
      }
      expect(saver.state.status).toBe("error");
      change(typeInto("补"));
      await vi.advanceTimersByTimeAsync(500);
      expect(calls[1].kind).toBe("changes");
      expect(calls[1].state.documents[0].content).toBe(demoProject.documents[0].content + "失补");
      calls[1].finish(true);
      await settle();
      expect(saver.state.status).toBe("saved");
    });

    /** Lets `ms` pass, answering every save the folder is asked for with `outcome`. */
    async function passAnswering(calls: Call[], ms: number, outcome: boolean, reason?: string) {
      for (let left = ms; left > 0; left -= 1000) {
        await vi.advanceTimersByTimeAsync(Math.min(1000, left));
        for (const call of calls.splice(0)) call.finish(outcome, reason);
        await settle();
      }
    }

    it("an idle library is not stored again by the periodic save, but is after a folder save", async () => {
      const { saver, calls, stored, change, folderHolds, library } = setup();
      folderHolds(library().projects[0]);
      saver.noteFolderState("/novels/a", library().projects[0]);
      await passAnswering(calls, 90000, true);
      expect(stored).toHaveLength(1);
      change(typeInto("改"));
      await vi.advanceTimersByTimeAsync(500);
      expect(calls).toHaveLength(1);
      calls[0].finish(true);
      await settle();
      expect(stored).toHaveLength(2);
      // Once more after a folder save (which copies keep their texts follows its outcome), then quiet.
      await passAnswering(calls, 30000, true);
      expect(stored).toHaveLength(3);
      await passAnswering(calls, 60000, true);
      expect(stored).toHaveLength(3);
    });

    it("an unchanged book's periodic save and Ctrl+S ask the folder, and a folder gone is a failed save with its reason", async () => {
      const { saver, calls, folderHolds, library } = setup();
      folderHolds(library().projects[0]);
      saver.noteFolderState("/novels/a", library().projects[0]);
      await vi.advanceTimersByTimeAsync(30000);
      expect(calls).toHaveLength(1);
      expect(calls[0].kind).toBe("changes");
      // Nothing to write: the folder only says it is still there.
      expect(calls[0].state).toEqual(library().projects[0]);
      calls[0].finish(true);
      await settle();
      expect(saver.state.status).toBe("idle");

      const gone = "项目目录不存在！";
      const saved = saver.saveNow();
      await settle();
      expect(calls).toHaveLength(2);
      calls[1].finish(false, gone);
      expect(await saved).toBe(false);
      expect(saver.state).toMatchObject({ status: "error", failure: gone });
    });
  });

  describe("a folder book whose texts this page has not read", () => {
    it("is never sent, whole or as changes, by any kind of save; once read, its next save goes", async () => {
      const { saver, calls, edit, reads, folderHolds, library } = setup({ read: false });
      edit("typed before the folder answered");
      await vi.advanceTimersByTimeAsync(MAX_WAIT_MS);
      expect(await saver.saveNow()).toBe(false);
      await saver.flush();
      await vi.advanceTimersByTimeAsync(60000);
      expect(calls).toHaveLength(0);
      expect(saver.state).toMatchObject({ status: "error", failure: NOT_READ_FAILURE });

      // The folder answers: the retry of the failed save now reaches it.
      folderHolds(library().projects[0]);
      saver.noteFolderState("/novels/a", library().projects[0]);
      reads.read = true;
      await vi.advanceTimersByTimeAsync(10000);
      expect(calls).toHaveLength(1);
      calls[0].finish(true);
      await settle();
      expect(saver.state.status).toBe("saved");
    });

    it("a save queued while the folder was read is refused once the folder cannot be read again", async () => {
      const { saver, calls, edit, reads } = setup();
      edit("queued");
      reads.read = false;
      await vi.advanceTimersByTimeAsync(MAX_WAIT_MS);
      expect(calls).toHaveLength(0);
      expect(saver.state.failure).toBe(NOT_READ_FAILURE);
    });
  });
});
