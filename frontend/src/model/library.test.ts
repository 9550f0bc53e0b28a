import { describe, expect, it } from "vitest";
import { demoProject } from "./projects";
import type { ProjectState } from "./records";
import { T0 } from "./binderFixtures";
import {
  FRONT_END_KEYS,
  keepStoredProjects,
  libraryCopyIsNewer,
  libraryForStorage,
  mergeLoaded,
  replaceWithLoaded,
  withoutFolderTexts,
} from "./library";

describe("a loaded folder state replacing the library copy", () => {
  const copy: ProjectState = {
    ...demoProject,
    id: "p1",
    dirPath: "/n/p1",
    globalOutline: "大纲",
    worldRules: "规则",
    mainPlotline: "主线",
    timelineThreads: [{ id: "t", name: "线", color: "#000000" }],
    dailyWordCounts: { "2026-03-01": 12 },
  };
  const loaded: ProjectState = { ...demoProject, id: "p1", title: "磁盘上的标题" };
  for (const key of FRONT_END_KEYS) delete (loaded as Partial<ProjectState>)[key];

  it("keeps the folder and, from a folder saved without them, the front end's own keys, matched by id", () => {
    const other = { ...demoProject, id: "p0" };
    const next = replaceWithLoaded({ activeProjectId: "p1", projects: [other, copy] }, loaded, "/n/p1");
    expect(next.projects[0]).toBe(other);
    expect(next.projects[1].title).toBe("磁盘上的标题");
    expect(next.projects[1].dirPath).toBe("/n/p1");
    for (const key of FRONT_END_KEYS) expect(next.projects[1][key]).toEqual(copy[key]);
  });

  it("takes the front end's own keys from a folder that holds them, each on its own", () => {
    const fromFolder: ProjectState = {
      ...loaded,
      globalOutline: "磁盘上的大纲",
      timelineThreads: [{ id: "d", name: "磁盘上的线", color: "#111111" }],
      dailyWordCounts: {},
    };
    const next = replaceWithLoaded({ activeProjectId: "p1", projects: [copy] }, fromFolder, "/n/p1").projects[0];
    expect(next.globalOutline).toBe("磁盘上的大纲");
    expect(next.timelineThreads).toEqual(fromFolder.timelineThreads);
    expect(next.dailyWordCounts).toEqual({});
    expect(next.worldRules).toBe(copy.worldRules);
    expect(next.mainPlotline).toBe(copy.mainPlotline);
  });

  it("keeps the copy's value where the folder holds one of the wrong kind, and drops what no copy can replace", () => {
    const damaged = {
      ...loaded,
      globalOutline: 42,
      worldRules: null,
      mainPlotline: ["x"],
      timelineThreads: [{ id: "d", name: "磁盘上的线", color: "#111111" }, "坏", null, 7],
      dailyWordCounts: [1, 2],
    } as unknown as ProjectState;
    const next = replaceWithLoaded({ activeProjectId: "p1", projects: [copy] }, damaged, "/n/p1").projects[0];
    expect(next.globalOutline).toBe(copy.globalOutline);
    expect(next.worldRules).toBe(copy.worldRules);
    expect(next.mainPlotline).toBe(copy.mainPlotline);
    expect(next.timelineThreads).toEqual([{ id: "d", name: "磁盘上的线", color: "#111111" }]);
    expect(next.dailyWordCounts).toEqual(copy.dailyWordCounts);

    const alone = mergeLoaded({ ...damaged, timelineThreads: "坏" } as unknown as ProjectState, "/n/p1", undefined);
    for (const key of FRONT_END_KEYS) expect(alone[key]).toBeUndefined();
  });

  it.each([
    { copyAt: "2026-03-02T10:00:00.500Z", folderAt: "2026-03-02T10:00:00.400Z", newer: true },
    { copyAt: "2026-03-02T10:00:00.000Z", folderAt: "2026-03-02T10:00:00Z", newer: false },
    { copyAt: "2026-03-02T09:00:00.000Z", folderAt: "2026-03-02T10:00:00Z", newer: false },
    { copyAt: "2026-03-02T10:00:00.000Z", folderAt: "", newer: false },
  ])("library copy at $copyAt vs folder at '$folderAt': newer $newer", ({ copyAt, folderAt, newer }) => {
    expect(libraryCopyIsNewer({ ...copy, updatedAt: copyAt }, { ...loaded, updatedAt: folderAt })).toBe(newer);
  });
});

describe("the library as local storage keeps it", () => {
  const withTexts = (id: string, dirPath: string | undefined, extra: Partial<ProjectState> = {}): ProjectState => ({
    ...demoProject,
    id,
    dirPath,
    snapshots: [sampleSnapshot(`${id}-snap`)],
    globalOutline: "大纲",
    dailyWordCounts: { "2026-03-01": 30 },
    ...extra,
  });
  const sampleSnapshot = (id: string) => ({ id, documentId: "doc-1", title: "一稿", content: "旧稿的一段。", note: "", createdAt: T0 });
  const hasTexts = (p: ProjectState) => p.documents.some((d) => d.content !== "") && p.snapshots.length > 0;

  it.each([
    { name: "a folder project", dirPath: "/n/a", keep: false, whole: false },
    { name: "a folder project whose folder is behind", dirPath: "/n/a", keep: true, whole: true },
    { name: "a folder project stored without its texts and not read since, even if behind", dirPath: "/n/a", keep: true, marked: true, whole: false },
    { name: "a local project", dirPath: undefined, keep: false, whole: true },
    { name: "a web debug project", dirPath: "browser://草稿", keep: false, whole: true },
  ])("$name: whole $whole", ({ dirPath, keep, marked, whole }) => {
    const project = withTexts("p", dirPath, marked ? { textsInFolder: true } : {});
    const [stored] = libraryForStorage({ activeProjectId: "p", projects: [project] }, () => keep).projects;
    if (whole) {
      expect(stored).toBe(project);
      return;
    }
    expect(hasTexts(stored)).toBe(false);
    expect(stored.textsInFolder).toBe(true);
    // Everything but the texts stays: the list entry, the outline, the page's own keys.
    expect(stored.documents.map((d) => d.id)).toEqual(project.documents.map((d) => d.id));
    expect({ ...stored, documents: [], snapshots: [], textsInFolder: undefined }).toEqual({ ...project, documents: [], snapshots: [], textsInFolder: undefined });
  });

  it("a project loaded from its folder is no longer marked as stored without its texts", () => {
    const copy = { ...withTexts("p", "/n/p"), textsInFolder: true };
    const merged = mergeLoaded({ ...withTexts("p", undefined), textsInFolder: true }, "/n/p", copy);
    expect(merged.textsInFolder).toBeUndefined();
    expect(hasTexts(merged)).toBe(true);
  });

  it("when the whole library does not fit: the list and folder projects go in, texts only as stored before", () => {
    const folder = withTexts("f", "/n/f", { textsInFolder: true });
    const unchanged = withTexts("same", undefined);
    const stored = withTexts("edited", undefined, { title: "旧标题" });
    const edited = { ...stored, title: "新标题" };
    const added = withTexts("added", undefined);
    const behindStored = withTexts("behind", "/n/behind", { title: "旧稿" });
    const behind = { ...behindStored, title: "新稿" };
    const behindNew = withTexts("behind-new", "/n/behind-new");
    const before = new Map<string, unknown>(
      [unchanged, stored, behindStored].map((p) => [p.id, JSON.parse(JSON.stringify(p))]),
    );
    const { library, leftOut } = keepStoredProjects(
      { activeProjectId: "added", projects: [folder, unchanged, edited, added, behind, behindNew] },
      before,
    );
    expect(library.projects.map((p) => p.id)).toEqual(["f", "same", "edited", "behind", "behind-new"]);
    expect(library.projects.map((p) => p.title)).toEqual([folder.title, unchanged.title, "旧标题", "旧稿", behindNew.title]);
    expect(library.projects[4]).toEqual(withoutFolderTexts(behindNew));
    expect(leftOut).toEqual(["edited", "added", "behind", "behind-new"]);
  });
});
