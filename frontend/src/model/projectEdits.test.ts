import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  addChapter,
  addNote,
  addScene,
  addSnapshot,
  addVolume,
  deleteItems,
  duplicateItem,
  moveItem,
  renameItem,
  restoreSnapshot,
  setItemText,
  toggleIncludeInCompile,
  updateEntityField,
  addEntity,
  newStoryEntity,
} from "./projectEdits";
import { advanceItemRemoval, needsSecondStep, openItemRemoval } from "./itemRemoval";
import { T0, binderItem as item, projectOf as project } from "./binderFixtures";
import type { EntityType, DocumentRecord, ProjectState, Snapshot } from "./records";

const doc = (id: string, binderItemId: string, content = ""): DocumentRecord => ({
  id,
  binderItemId,
  content,
  storagePath: `manuscript/${id}.md`,
  format: "markdown",
  contentHash: "abc",
  updatedAt: T0,
});

/** Volume v1 > unit u1 > chapters c1, c2; volume v2 without units; note n1 at the root. */
function book(extra: Partial<ProjectState> = {}): ProjectState {
  return project(
    [
      item("v1", "volume", null, 1),
      item("u1", "scene", "v1", 1),
      item("c1", "chapter", "u1", 1),
      item("c2", "chapter", "u1", 2),
      item("v2", "volume", null, 2),
      item("n1", "note", null, 3),
    ],
    [doc("d-c1", "c1", "一二三"), doc("d-c2", "c2", "四五"), doc("d-n1", "n1")],
    extra,
  );
}

const byId = (p: ProjectState, id: string) => p.binder.find((i) => i.id === id)!;
const added = (before: ProjectState, after: ProjectState) => after.binder.slice(before.binder.length);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-05-04T10:00:00.000Z"));
});
afterEach(() => vi.useRealTimers());

describe("adding a chapter follows the placement chain", () => {
  const cases: Array<{
    name: string;
    start: ProjectState;
    ref?: string;
    made: Array<[type: string, title: string, parent: string | null | "new"]>;
  }> = [
    {
      name: "empty project: volume, unit, chapter in that order",
      start: project([]),
      made: [
        ["volume", "第一卷 新分卷", null],
        ["scene", "第一单元 新单元", "new"],
        ["chapter", "第1章 新章节", "new"],
      ],
    },
    { name: "reference unit", start: book(), ref: "u1", made: [["chapter", "第3章 新章节", "u1"]] },
    { name: "reference chapter: its unit", start: book(), ref: "c1", made: [["chapter", "第3章 新章节", "u1"]] },
    { name: "reference volume with a unit", start: book(), ref: "v1", made: [["chapter", "第3章 新章节", "u1"]] },
    {
      name: "reference volume without units: a new first unit",
      start: book(),
      ref: "v2",
      made: [
        ["scene", "第一单元 新单元", "v2"],
        ["chapter", "第1章 新章节", "new"],
      ],
    },
    {
      name: "unknown reference falls back to the selected item",
      start: book({ selectedItemId: "v2" }),
      ref: "gone",
      made: [
        ["scene", "第一单元 新单元", "v2"],
        ["chapter", "第1章 新章节", "new"],
      ],
    },
    {
      name: "a note gives no place: the lowest unit of the project",
      start: book({ selectedItemId: "n1" }),
      ref: "n1",
      made: [["chapter", "第3章 新章节", "u1"]],
    },
    {
      name: "no unit anywhere and a note selected: a new unit in the lowest volume",
      start: project([item("vb", "volume", null, 2), item("va", "volume", null, 1), item("nx", "note", null, 3)], [], {
        selectedItemId: "nx",
      }),
      made: [
        ["scene", "第一单元 新单元", "va"],
        ["chapter", "第1章 新章节", "new"],
      ],
    },
    {
      name: "no unit anywhere: a new unit in the selected volume",
      start: project([item("va", "volume", null, 1), item("vb", "volume", null, 2)], [], { selectedItemId: "vb" }),
      made: [
        ["scene", "第一单元 新单元", "vb"],
        ["chapter", "第1章 新章节", "new"],
      ],
    },
  ];

  it.each(cases)("$name", ({ start, ref, made }) => {
    const next = addChapter(start, ref);
    const news = added(start, next);
    expect(news.map((i) => [i.type, i.title])).toEqual(made.map(([type, title]) => [type, title]));
    news.forEach((n, index) => {
      const parent = made[index][2];
      expect(n.parentId).toBe(parent === "new" ? news[index - 1].id : parent);
      expect(n).toMatchObject({ projectId: "p", includeInCompile: true, metadataJson: "{}", status: "todo" });
    });
    const chapter = news[news.length - 1];
    expect(chapter.targetWordCount).toBe(3000);
    expect(next.selectedItemId).toBe(chapter.id);
    // Only the chapter gets a document; units made on the way have none.
    expect(next.documents.slice(start.documents.length)).toEqual([
      expect.objectContaining({ binderItemId: chapter.id, content: "", storagePath: "", contentHash: "", format: "markdown" }),
    ]);
  });
});

describe("adding volumes, units and notes", () => {
  it("adds a unit to the volume of the reference, or makes a volume first", () => {
    const inBook = addScene(book(), "c2");
    expect(added(book(), inBook)).toEqual([expect.objectContaining({ parentId: "v1", title: "第2单元 新单元", sortOrder: 2 })]);
    expect(inBook.documents).toHaveLength(4);

    const empty = addScene(project([]));
    expect(empty.binder.map((i) => [i.type, i.title, i.sortOrder])).toEqual([
      ["volume", "第一卷 新分卷", 1],
      ["scene", "第1单元 新单元", 1],
    ]);
    expect(empty.selectedItemId).toBe(empty.binder[1].id);
  });

  it("numbers root volumes and notes", () => {
    const withVolume = addVolume(book());
    expect(added(book(), withVolume)[0]).toMatchObject({ title: "第3卷 新分卷", sortOrder: 3, parentId: null, targetWordCount: 40000 });
    expect(withVolume.documents).toHaveLength(3);

    const first = addNote(project([]));
    expect(first.binder[0]).toMatchObject({ title: "灵感抽屉", status: "idea", includeInCompile: false, sortOrder: 1 });
    const second = addNote(first);
    expect(second.binder[1]).toMatchObject({ title: "灵感笔记 2", sortOrder: 2, synopsis: "临时存放对白、桥段、设定和伏笔。" });
    expect(second.documents).toHaveLength(2);
  });

  it("places a new item after the largest sibling even after a deletion", () => {
    const three = addChapter(book(), "u1"); // c1=1, c2=2, new=3
    const newest = three.selectedItemId!;
    const gap = deleteItems(three, ["c2"]);
    const next = addChapter(gap, "u1");
    const fresh = byId(next, next.selectedItemId!);
    expect(fresh.title).toBe("第3章 新章节");
    expect(fresh.sortOrder).toBe(4);
    // So moving the fresh chapter up really passes the one before it.
    const moved = moveItem(next, fresh.id, "up");
    expect([byId(moved, fresh.id).sortOrder, byId(moved, newest).sortOrder]).toEqual([3, 4]);
  });
});

describe("editing items", () => {
  it("renames with a trimmed title and ignores a blank one", () => {
    const p = book();
    expect(renameItem(p, "c1", "   ")).toBe(p);
    expect(byId(renameItem(p, "c1", "  新名 "), "c1")).toMatchObject({ title: "新名", updatedAt: "2026-05-04T10:00:00.000Z" });
  });

  it.each([
    [undefined, false],
    [true, false],
    [false, true],
  ])("toggles the compile flag from %s to %s", (from, to) => {
    const p = project([item("c", "chapter", null, 1, { includeInCompile: from })]);
    expect(toggleIncludeInCompile(p, "c").binder[0].includeInCompile).toBe(to);
  });

  it("moves among siblings of the same type only", () => {
    const p = book();
    expect(moveItem(p, "c1", "up")).toBe(p);
    expect(moveItem(p, "c2", "down")).toBe(p);
    const down = moveItem(p, "c1", "down");
    expect([byId(down, "c1").sortOrder, byId(down, "c2").sortOrder]).toEqual([2, 1]);
    expect(byId(down, "c2").updatedAt).toBe("2026-05-04T10:00:00.000Z");
    // The note at the root is not a sibling of the volumes.
    expect(moveItem(p, "n1", "up")).toBe(p);
  });

  it("duplicates a unit with its chapters and texts, but not snapshots", () => {
    const p = book({ snapshots: [{ id: "s", documentId: "d-c1", title: "", content: "", note: "", createdAt: T0 }] });
    const next = duplicateItem(p, "u1");
    const copies = added(p, next);
    expect(copies).toHaveLength(3);
    const [unit, ...chapters] = copies;
    expect(unit).toMatchObject({ title: "u1 副本", parentId: "v1", sortOrder: 2 });
    expect(chapters.map((c) => [c.title, c.parentId, c.sortOrder])).toEqual([
      ["c1", unit.id, 1],
      ["c2", unit.id, 2],
    ]);
    expect(next.selectedItemId).toBe(unit.id);
    expect(next.documents.slice(3).map((d) => [d.binderItemId, d.content, d.storagePath, d.contentHash])).toEqual([
      [chapters[0].id, "一二三", "", ""],
      [chapters[1].id, "四五", "", ""],
    ]);
    expect(next.snapshots).toHaveLength(1);
  });

  it("terminates when duplicating an item caught in a parent cycle", () => {
    const p = project([item("a", "scene", "b", 1), item("b", "scene", "a", 1)]);
    const copies = added(p, duplicateItem(p, "a"));
    expect(copies.map((c) => c.title)).toEqual(["a 副本", "b"]);
    expect(copies[0].parentId).toBe("b");
    expect(copies[1].parentId).toBe(copies[0].id);
  });
});

describe("deleting items", () => {
  const withSnapshots = () =>
    book({
      selectedItemId: "c1",
      snapshots: [
        { id: "s1", documentId: "d-c1", title: "", content: "", note: "", createdAt: T0 },
        { id: "s2", documentId: "d-n1", title: "", content: "", note: "", createdAt: T0 },
      ],
    });

  it("removes the subtree with its documents and their snapshots", () => {
    const next = deleteItems(withSnapshots(), ["v1"]);
    expect(next.binder.map((i) => i.id)).toEqual(["v2", "n1"]);
    expect(next.documents.map((d) => d.id)).toEqual(["d-n1"]);
    expect(next.snapshots.map((s) => s.id)).toEqual(["s2"]);
  });

  it.each([
    ["selected chapter moves to the first chapter or unit left", ["c1"], "u1"],
    ["selection outside the removed part stays", ["v2"], "c1"],
    ["with only a volume and a note left, the note", ["u1"], "n1"],
    ["with nothing writable left, the old selection stays", ["v1", "n1"], "c1"],
    ["an unknown id changes nothing", ["zz"], "c1"],
  ])("%s", (_name, ids, selected) => {
    expect(deleteItems(withSnapshots(), ids).selectedItemId).toBe(selected);
  });

  it("takes the union of several subtrees in a bulk deletion", () => {
    expect(deleteItems(withSnapshots(), ["c2", "u1", "n1"]).binder.map((i) => i.id)).toEqual(["v1", "v2"]);
  });
});

describe("the removal dialog", () => {
  it.each([
    ["a chapter without children", "c1", 0, false, 0],
    ["a unit", "u1", 2, true, 5],
    ["an empty volume", "v2", 0, true, 5],
  ])("%s", (_name, id, descendants, twoSteps, countdown) => {
    const removal = openItemRemoval(book(), id)!;
    expect(removal).toMatchObject({ step: 1, descendants });
    expect(needsSecondStep(removal)).toBe(twoSteps);
    if (twoSteps) expect(advanceItemRemoval(removal)).toMatchObject({ removal: { step: 2 }, countdown });
  });

  it("gives a chapter with children two steps without a countdown, and the word 节点 to a note", () => {
    const p = project([item("c", "chapter", null, 1), item("x", "note", "c", 1)]);
    const removal = openItemRemoval(p, "c")!;
    expect(needsSecondStep(removal)).toBe(true);
    expect(advanceItemRemoval(removal).countdown).toBe(0);
    expect(openItemRemoval(p, "x")!.typeWord).toBe("节点");
    expect(openItemRemoval(p, "missing")).toBeNull();
  });
});

describe("texts and word counts", () => {
  it("counts only added words: 300 typed, 100 removed leaves 300", () => {
    const typed = setItemText(book(), "n1", "字".repeat(300));
    const trimmed = setItemText(typed, "n1", "字".repeat(200));
    expect(trimmed.dailyWordCounts).toEqual({ "2026-05-04": 300 });
    expect(trimmed.documents[2]).toMatchObject({ content: "字".repeat(200), updatedAt: "2026-05-04T10:00:00.000Z" });
  });

  it("changes nothing for an item without a document", () => {
    const p = book();
    expect(setItemText(p, "u1", "新的文字")).toBe(p);
  });

  it("restores a snapshot's text into its document", () => {
    const snap: Snapshot = { id: "s", documentId: "d-c2", title: "", content: "旧稿", note: "", createdAt: T0 };
    expect(restoreSnapshot(book(), snap).documents[1].content).toBe("旧稿");
  });
});

describe("snapshots", () => {
  const snap = (i: number, documentId = "d-c1"): Snapshot => ({
    id: `s${i}`,
    documentId,
    title: "",
    content: "",
    note: "",
    // Shuffled times, so the oldest is not simply the last in the list.
    createdAt: `2026-01-${String(((i * 7) % 28) + 1).padStart(2, "0")}T00:00:00.000Z`,
  });
  const withCount = (n: number) =>
    book({ selectedItemId: "c1", snapshots: [...Array.from({ length: n }, (_, i) => snap(i)), snap(99, "d-c2")] });

  it("puts the new snapshot first with the item's title", () => {
    const next = addSnapshot(withCount(0));
    expect(next.snapshots[0]).toMatchObject({ documentId: "d-c1", title: "c1 快照", content: "一二三", createdAt: "2026-05-04T10:00:00.000Z" });
  });

  it.each([14, 15, 20])("keeps at most 15 per document, dropping the oldest (had %i)", (had) => {
    const before = withCount(had);
    const next = addSnapshot(before);
    const mine = next.snapshots.filter((s) => s.documentId === "d-c1");
    expect(mine).toHaveLength(Math.min(had + 1, 15));
    const kept = new Set(mine.map((s) => s.createdAt));
    const dropped = before.snapshots.filter((s) => s.documentId === "d-c1" && !mine.includes(s));
    for (const gone of dropped) for (const t of kept) expect(gone.createdAt <= t).toBe(true);
    expect(next.snapshots.some((s) => s.documentId === "d-c2")).toBe(true);
  });

  it("needs a selected item with a document", () => {
    const p = book({ selectedItemId: "v1" });
    expect(addSnapshot(p)).toBe(p);
  });
});

describe("story entities", () => {
  it.each<[EntityType, string]>([
    ["character", "新角色"],
    ["location", "新地点"],
    ["organization", "新组织"],
    ["term", "新术语"],
  ])("a new %s is named %s", (type, name) => {
    expect(newStoryEntity("p", type)).toMatchObject({ type, name, aliases: [], fields: {}, description: "" });
  });

  it("sets one field and keeps the others", () => {
    const entity = { ...newStoryEntity("p"), fields: { role: "主角" } };
    const next = updateEntityField(addEntity(book(), entity), entity.id, "secret", "无");
    expect(next.storyEntities[0].fields).toEqual({ role: "主角", secret: "无" });
  });
});
