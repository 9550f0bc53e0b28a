// Change sets: what the page sends is what changed, and the state the back
// end rebuilds from it (applied as it applies them) is the page's state.
import { describe, expect, it } from "vitest";
import { binderItem, projectOf, T0 } from "../model/binderFixtures";
import { projectChanges } from "../model/projectChanges";
import type { DocumentRecord, ProjectState } from "../model/records";
import { applyChanges } from "./fakeBackEnd";

const doc = (n: number): DocumentRecord => ({
  id: `d${n}`, binderItemId: `c${n}`, content: `第${n}章的正文。`.repeat(50), storagePath: "", format: "markdown", contentHash: "", updatedAt: T0,
});
const chapters = Array.from({ length: 20 }, (_, i) => i + 1);
const base: ProjectState = {
  ...projectOf(chapters.map((n) => binderItem(`c${n}`, "chapter", null, n)), chapters.map(doc), { globalOutline: "大纲" }),
  snapshots: [{ id: "s1", documentId: "d1", title: "快照", content: "旧文", note: "", createdAt: T0 }],
};
const later = "2026-01-02T00:00:00.000Z";
const withDocs = (p: ProjectState, change: (d: DocumentRecord) => DocumentRecord) => ({
  ...p,
  documents: p.documents.map((d) => (d.id === "d7" ? change(d) : d)),
});

const cases: Array<{ name: string; next: ProjectState; sends: (json: string) => void }> = [
  {
    name: "typing into one chapter sends that chapter only",
    next: { ...withDocs(base, (d) => ({ ...d, content: d.content + "新句", updatedAt: later })), updatedAt: later },
    sends: (json) => {
      expect(json).toContain("新句");
      expect(json).not.toContain("第8章");
      expect(json.length).toBeLessThan(JSON.stringify(base).length / 10);
    },
  },
  {
    name: "a chapter added in the middle",
    next: {
      ...base,
      binder: [...base.binder.slice(0, 3), binderItem("new", "chapter", null, 4), ...base.binder.slice(3)],
      documents: [...base.documents, { ...doc(99), binderItemId: "new" }],
    },
    sends: (json) => expect(json).toContain("第99章"),
  },
  {
    name: "an item and its document removed",
    next: { ...base, binder: base.binder.filter((i) => i.id !== "c2"), documents: base.documents.filter((d) => d.id !== "d2") },
    sends: (json) => expect(json).not.toContain("正文"),
  },
  {
    name: "a snapshot put first",
    next: { ...base, snapshots: [{ ...base.snapshots[0], id: "s2", content: "新快照" }, ...base.snapshots] },
    sends: (json) => expect(json).not.toContain("旧文"),
  },
  {
    name: "members added and removed",
    next: (() => {
      const next: ProjectState = { ...base, dirPath: "/novels/a", worldRules: "规则", globalOutline: undefined };
      return next;
    })(),
    sends: (json) => expect(JSON.parse(json)).toMatchObject({ set: { dirPath: "/novels/a", worldRules: "规则" }, unset: ["globalOutline"] }),
  },
  {
    name: "a list holding a number goes whole",
    next: { ...base, storyEntities: [7 as unknown as ProjectState["storyEntities"][number]] },
    sends: (json) => expect(JSON.parse(json).set.storyEntities).toEqual([7]),
  },
];

describe("change sets", () => {
  it.each(cases)("$name", ({ next, sends }) => {
    const json = JSON.stringify(projectChanges(base, next));
    sends(json);
    // Both sides as they cross the bridge: JSON texts.
    const rebuilt = applyChanges(JSON.parse(JSON.stringify(base)), JSON.parse(json));
    expect(rebuilt).toEqual(JSON.parse(JSON.stringify(next)));
  });

  it("nothing changed: nothing but the base", () => {
    expect(projectChanges(base, { ...base })).toEqual({ base: { id: "p", updatedAt: T0 }, set: {}, unset: [], lists: {} });
  });
});
