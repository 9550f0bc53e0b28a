// Which outline rows draw again when the workspace renders the sidebar
// anew. Every row draws one "more" icon, so counting the icon's draws counts
// the rows that rendered.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BinderSidebar, type BinderSidebarProps } from "./BinderSidebar";
import { binderItem, projectOf } from "../model/binderFixtures";
import type { ProjectState } from "../model/records";

const draws = vi.hoisted(() => ({ rows: 0 }));
vi.mock("lucide-react", async (importOriginal) => ({
  ...(await importOriginal<typeof import("lucide-react")>()),
  Ellipsis: () => {
    draws.rows += 1;
    return null;
  },
}));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const binder = [
  binderItem("v", "volume", null),
  binderItem("u", "scene", "v"),
  binderItem("c1", "chapter", "u", 1),
  binderItem("c2", "chapter", "u", 2),
  binderItem("v2", "volume", null, 2),
  binderItem("n", "note", null, 3),
];
const project = (selectedItemId: string): ProjectState => projectOf(binder, [], { selectedItemId });

/** The sidebar's props as the workspace makes them: new callbacks on every render. */
function props(p: ProjectState, itemWordCounts: Record<string, number>): BinderSidebarProps {
  const ignore = () => undefined;
  return {
    library: { activeProjectId: p.id, projects: [p] },
    project: p,
    filteredBinder: p.binder,
    selectedWords: itemWordCounts[p.selectedItemId ?? ""] ?? 0,
    totalWords: Object.values(itemWordCounts).reduce((a, b) => a + b, 0),
    itemWordCounts,
    onAddProject: () => ignore(),
    onSwitchProject: () => ignore(),
    onOpenDirectory: () => ignore(),
    onCreateDirectoryProject: () => ignore(),
    onShowBackups: () => ignore(),
    onImportNovelClick: () => ignore(),
    onSelectItem: () => ignore(),
    onAddChapter: () => ignore(),
    onRenameItem: () => ignore(),
    onDuplicateItem: () => ignore(),
    onMoveItem: () => ignore(),
    onSetItemStatus: () => ignore(),
    onToggleIncludeInCompile: () => ignore(),
    onDeleteItem: () => ignore(),
  };
}

let container: HTMLDivElement;
let root: Root;
const render = (p: BinderSidebarProps) => act(() => root.render(<BinderSidebar {...p} />));

/** Rows drawn by one render of the sidebar. */
function rowsDrawnBy(p: BinderSidebarProps): number {
  const before = draws.rows;
  render(p);
  return draws.rows - before;
}

beforeEach(() => {
  container = document.createElement("div");
  document.body.appendChild(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe("outline rows on a new render of the sidebar", () => {
  const counts = { v: 10, u: 10, c1: 6, c2: 4, v2: 0 };

  it.each([
    { change: "nothing but the callbacks", next: props(project("c1"), counts), drawn: 0 },
    { change: "a keystroke in c2: its count and its unit's and volume's", next: props(project("c1"), { ...counts, v: 11, u: 11, c2: 5 }), drawn: 3 },
    { change: "the selection moving from c1 to c2", next: props(project("c2"), counts), drawn: 2 },
    {
      change: "a renumbering that keeps the order: every item a new record, every row the same",
      next: props({ ...project("c1"), binder: binder.map((item) => ({ ...item, sortOrder: item.sortOrder + 10 })) }, counts),
      drawn: 0,
    },
    {
      change: "a rename of c1",
      next: props({ ...project("c1"), binder: binder.map((item) => (item.id === "c1" ? { ...item, title: "雨夜" } : item)) }, counts),
      drawn: 1,
    },
  ])("after $change, only the rows that changed draw", ({ next, drawn }) => {
    expect(rowsDrawnBy(props(project("c1"), counts))).toBe(binder.length);
    expect(rowsDrawnBy(next)).toBe(drawn);
  });

  it("a row that draws again shows its new count", () => {
    render(props(project("c1"), counts));
    render(props(project("c1"), { ...counts, v: 11, u: 11, c2: 5 }));
    const badge = (id: string) => container.querySelector(`[data-item-id="${id}"] .word-badge`)?.textContent;
    expect([badge("v"), badge("u"), badge("c2"), badge("c1")]).toEqual(["11字", "11字", "5字", "6字"]);
  });
});
