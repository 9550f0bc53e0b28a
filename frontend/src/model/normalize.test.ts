import { describe, expect, it } from "vitest";
import { normalizeProjectState } from "./normalize";
import { demoProject } from "./projects";

describe("normalizeProjectState", () => {
  it("gives an empty stored project the demo's records and the page's defaults", () => {
    const project = normalizeProjectState({});
    expect(project.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(project.binder.map((i) => i.id)).toEqual(["volume-1", "unit-1", "chapter-1", "chapter-2", "note-1"]);
    expect(project.documents.map((d) => d.id)).toEqual(["doc-1", "doc-2", "doc-note-1"]);
    expect(project).toMatchObject({
      title: "vade",
      author: "未命名作者",
      targetWordCount: 120000,
      selectedItemId: "chapter-1",
      snapshots: [],
      storyEntities: [],
      globalOutline: "",
      worldRules: "",
      mainPlotline: "",
      dailyWordCounts: {},
    });
    expect(project.timelineThreads?.map((t) => t.id)).toEqual(["main-plot", "sub-romance", "sub-mystery"]);
    expect(project).not.toHaveProperty("dirPath");
    // The demo's records are copies, not the frozen originals.
    expect(project.binder[0]).not.toBe(demoProject.binder[0]);
    project.binder[0].title = "改名";
    expect(demoProject.binder[0].title).toBe("第一卷 雾起");
  });

  it("treats null like a missing key at the top level", () => {
    const project = normalizeProjectState({ id: null, binder: null, documents: null, selectedItemId: null, updatedAt: null });
    expect(project.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(project.binder).toHaveLength(5);
    expect(project.documents).toHaveLength(3);
    expect(project.selectedItemId).toBe("chapter-1");
    expect(project.updatedAt).toMatch(/Z$/);
  });

  it("fills record keys only where they are missing; a stored null stays", () => {
    const project = normalizeProjectState({
      id: "p1",
      binder: [
        { id: "a", type: "chapter", title: "甲" },
        { id: "b", projectId: null, includeInCompile: false, metadataJson: '{"time":"第二天"}', createdAt: "t0", updatedAt: "t1" },
      ],
      documents: [{ id: "d", binderItemId: "a", content: "x" }, { id: "e", storagePath: "m/e.md", contentHash: "ab", format: "markdown" }],
      snapshots: [{ id: "s" }, { id: "t", note: "备注" }],
      storyEntities: [{ id: "e1" }, { id: "e2", projectId: "other", createdAt: "t2" }],
    });
    const [a, b] = project.binder;
    expect(a).toMatchObject({ projectId: "p1", includeInCompile: true, metadataJson: "{}" });
    expect(a.createdAt).toMatch(/Z$/);
    expect(b).toMatchObject({ projectId: null, includeInCompile: false, metadataJson: '{"time":"第二天"}', createdAt: "t0", updatedAt: "t1" });
    expect(project.documents).toMatchObject([
      { storagePath: "", contentHash: "", format: "markdown" },
      { storagePath: "m/e.md", contentHash: "ab" },
    ]);
    expect(project.snapshots.map((s) => s.note)).toEqual(["", "备注"]);
    expect(project.storyEntities).toMatchObject([{ projectId: "p1" }, { projectId: "other", createdAt: "t2" }]);
    expect(project.storyEntities[0].createdAt).toMatch(/Z$/);
  });

  it("keeps selectedItemId chapter-1 even when no such item exists", () => {
    expect(normalizeProjectState({ binder: [{ id: "x" }] }).selectedItemId).toBe("chapter-1");
  });

  it("keeps the stored values, unknown keys and folder", () => {
    const stored = {
      id: "p2",
      title: "雾港",
      author: "某人",
      targetWordCount: 5,
      selectedItemId: "x",
      globalOutline: "纲",
      worldRules: "规",
      mainPlotline: "线",
      timelineThreads: [],
      dailyWordCounts: { "2026-01-02": 300 },
      updatedAt: "then",
      dirPath: "/home/a/雾港",
      somethingNewer: { kept: true },
    };
    expect(normalizeProjectState(stored)).toMatchObject(stored);
  });

  it("reads a list that is not a list as missing, and drops elements that are not objects", () => {
    const project = normalizeProjectState({ binder: "oops", snapshots: [null, 3, { id: "s" }] });
    expect(project.binder).toHaveLength(5);
    expect(project.snapshots).toEqual([{ id: "s", note: "" }]);
  });

  it("reads stored timeline threads that are not a list as none, keeping the rest of the project", () => {
    const thread = { id: "t1", name: "主线", color: "#1f7a70" };
    const cases: Array<[unknown, string[]]> = [
      ["主线", []],
      [{ 0: thread }, []],
      [42, []],
      [true, []],
      [[null, "x", thread], ["t1"]],
      [undefined, ["main-plot", "sub-romance", "sub-mystery"]],
    ];
    for (const [stored, ids] of cases) {
      const project = normalizeProjectState({ id: "p3", title: "雾港", binder: [{ id: "a" }], timelineThreads: stored });
      expect(project.timelineThreads?.map((t) => t.id), JSON.stringify(stored)).toEqual(ids);
      expect(project).toMatchObject({ id: "p3", title: "雾港", binder: [{ id: "a" }] });
    }
  });
});
