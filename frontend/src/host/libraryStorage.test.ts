import { beforeEach, describe, expect, it } from "vitest";
import { demoProject } from "../model/projects";
import type { ProjectState } from "../model/records";
import { loadLibrary } from "./libraryStorage";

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
