import { describe, expect, it } from "vitest";
import { demoProject } from "./projects";
import type { ProjectState } from "./records";
import { FRONT_END_KEYS, libraryCopyIsNewer, replaceWithLoaded } from "./library";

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
  delete (loaded as Partial<ProjectState>).globalOutline;

  it("keeps the folder and the front end's own keys, matched by id", () => {
    const other = { ...demoProject, id: "p0" };
    const next = replaceWithLoaded({ activeProjectId: "p1", projects: [other, copy] }, loaded, "/n/p1");
    expect(next.projects[0]).toBe(other);
    expect(next.projects[1].title).toBe("磁盘上的标题");
    expect(next.projects[1].dirPath).toBe("/n/p1");
    for (const key of FRONT_END_KEYS) expect(next.projects[1][key]).toEqual(copy[key]);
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
