import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { demoProject } from "../model/projects";
import type { ProjectLibrary, ProjectState } from "../model/records";
import { loadLibrary, saveLibrary } from "./libraryStorage";

const LIBRARY = "scrivetaidwel.mvp.library";
const LEGACY = "scrivetaidwel.mvp.project";
const stored = (p: Partial<ProjectState>) => ({ id: "p1", title: "甲", ...p });

describe("loadLibrary", () => {
  beforeEach(() => localStorage.clear());

  it.each([
    { name: "empty storage", library: null, legacy: null, active: "demo-project", ids: ["demo-project"] },
    { name: "empty project list", library: '{"activeProjectId":"x","projects":[]}', legacy: null, active: "demo-project", ids: ["demo-project"] },
    { name: "text that does not parse, even with a legacy key", library: "{oops", legacy: JSON.stringify(stored({})), active: "demo-project", ids: ["demo-project"] },
    { name: "no project list", library: '{"activeProjectId":"p1"}', legacy: null, active: "demo-project", ids: ["demo-project"] },
    { name: "a project that is not an object", library: '{"projects":[1]}', legacy: null, active: "demo-project", ids: ["demo-project"] },
    { name: "missing active id: the first project", library: JSON.stringify({ projects: [stored({}), stored({ id: "p2" })] }), legacy: null, active: "p1", ids: ["p1", "p2"] },
    { name: "stored active id", library: JSON.stringify({ activeProjectId: "p2", projects: [stored({}), stored({ id: "p2" })] }), legacy: null, active: "p2", ids: ["p1", "p2"] },
    { name: "only the legacy single project", library: null, legacy: JSON.stringify(stored({ id: "old" })), active: "old", ids: ["old"] },
    { name: "a legacy text that does not parse", library: null, legacy: "nope", active: "demo-project", ids: ["demo-project"] },
  ])("$name", ({ library, legacy, active, ids }) => {
    if (library !== null) localStorage.setItem(LIBRARY, library);
    if (legacy !== null) localStorage.setItem(LEGACY, legacy);
    const result = loadLibrary();
    expect(result.activeProjectId).toBe(active);
    expect(result.projects.map((p) => p.id)).toEqual(ids);
    // Nothing is written at start.
    expect(localStorage.getItem(LIBRARY)).toBe(library);
  });

  it("keeps a text it cannot read aside before the demo takes its place, never replacing an earlier copy", () => {
    localStorage.setItem(LIBRARY, '{"projects":[1, {"id":"only-here"}]}');
    loadLibrary();
    expect(localStorage.getItem(`${LIBRARY}.unreadable`)).toBe('{"projects":[1, {"id":"only-here"}]}');
    localStorage.setItem(LIBRARY, "{cut");
    loadLibrary();
    expect(localStorage.getItem(`${LIBRARY}.unreadable`)).toBe('{"projects":[1, {"id":"only-here"}]}');
    expect(localStorage.getItem(`${LIBRARY}.unreadable-2`)).toBe("{cut");
    localStorage.clear();
    localStorage.setItem(LEGACY, "nope");
    loadLibrary();
    expect(localStorage.getItem(`${LEGACY}.unreadable`)).toBe("nope");
  });

  it("normalises every stored project", () => {
    localStorage.setItem(LIBRARY, JSON.stringify({ activeProjectId: "p1", projects: [{ id: "p1" }] }));
    const [project] = loadLibrary().projects;
    expect(project.binder).toHaveLength(demoProject.binder.length);
    expect(project.selectedItemId).toBe("chapter-1");
  });
});

describe("saveLibrary", () => {
  // A book of 3 million characters in 500 chapters, with a snapshot per chapter.
  const CHAPTER = "雨".repeat(6000);
  const longBook: ProjectState = {
    ...demoProject,
    id: "long",
    title: "长篇",
    dirPath: "/novels/长篇",
    documents: Array.from({ length: 500 }, (_, i) => ({ ...demoProject.documents[0], id: `d${i}`, binderItemId: `c${i}`, content: CHAPTER })),
    snapshots: Array.from({ length: 500 }, (_, i) => ({ id: `s${i}`, documentId: `d${i}`, title: "旧稿", content: CHAPTER, note: "", createdAt: demoProject.updatedAt })),
  };
  const TYPED = "刚写下的一段。";
  const pageOnly: ProjectState = {
    ...demoProject,
    documents: demoProject.documents.map((d, i) => (i === 0 ? { ...d, content: d.content + TYPED } : d)),
  };
  const library: ProjectLibrary = { activeProjectId: pageOnly.id, projects: [longBook, pageOnly] };
  const storedText = () => localStorage.getItem(LIBRARY) ?? "";

  /** Local storage that refuses any value longer than `limit` characters, as a full one does. */
  function quota(limit: number) {
    const setItem = localStorage.setItem.bind(localStorage);
    return vi.spyOn(localStorage, "setItem").mockImplementation((key: string, value: string) => {
      if (value.length > limit) throw new DOMException("quota", "QuotaExceededError");
      setItem(key, value);
    });
  }

  beforeEach(() => localStorage.clear());
  afterEach(() => vi.restoreAllMocks());

  it("keeps a folder project without its texts and a page-only project whole, within what local storage takes", () => {
    quota(2_500_000);
    expect(saveLibrary(library, () => false)).toEqual({ stored: true });
    expect(storedText().length).toBeLessThan(100_000);
    const back = loadLibrary();
    expect(back.projects.map((p) => p.id)).toEqual(["long", demoProject.id]);
    const [book, local] = back.projects;
    expect(book.textsInFolder).toBe(true);
    expect(book.dirPath).toBe(longBook.dirPath);
    expect(book.documents).toHaveLength(500);
    expect(book.documents.every((d) => d.content === "") && book.snapshots.length === 0).toBe(true);
    expect(local.documents[0].content.endsWith(TYPED)).toBe(true);
    expect(local.textsInFolder).toBeUndefined();
  });

  it("keeps the texts of a folder project whose folder is behind", () => {
    const small = { ...longBook, documents: longBook.documents.slice(0, 1), snapshots: [] };
    saveLibrary({ ...library, projects: [small, pageOnly] }, (p) => p.id === "long");
    expect(loadLibrary().projects[0].documents[0].content).toBe(CHAPTER);
  });

  it("refused: stores the list and folder projects, keeps what was stored of a page-only project, and stores it whole once it fits", () => {
    saveLibrary(library, () => false);
    const before = storedText();
    const grown: ProjectState = { ...pageOnly, documents: pageOnly.documents.map((d) => ({ ...d, content: d.content + "长".repeat(50_000) })) };
    const added: ProjectState = { ...demoProject, id: "added", title: "新建", dirPath: "/novels/新建" };
    const full = quota(before.length + 30_000);
    const next = { activeProjectId: grown.id, projects: [longBook, grown, added] };

    expect(saveLibrary(next, () => false)).toEqual({ stored: false, listStored: true, leftOut: [demoProject.id] });
    const partly = loadLibrary();
    expect(partly.projects.map((p) => p.id)).toEqual(["long", demoProject.id, "added"]);
    expect(partly.projects[1].documents[0].content.endsWith(TYPED)).toBe(true);

    // Not even the list fits: nothing stored changes.
    full.mockRestore();
    const partlyText = storedText();
    const fuller = quota(100);
    expect(saveLibrary(next, () => false)).toEqual({ stored: false, listStored: false, leftOut: [demoProject.id] });
    expect(storedText()).toBe(partlyText);

    // Room again: the next write stores everything.
    fuller.mockRestore();
    expect(saveLibrary(next, () => false)).toEqual({ stored: true });
    expect(loadLibrary().projects[1].documents[0].content.endsWith("长")).toBe(true);
  });
});
