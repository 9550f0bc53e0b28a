import { describe, expect, it } from "vitest";
import { demoProject } from "./projects";
import type { ProjectState } from "./records";
import { FRONT_END_KEYS, libraryCopyIsNewer, mergeLoaded, replaceWithLoaded } from "./library";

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
