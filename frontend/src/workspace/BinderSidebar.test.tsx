import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { BinderSidebar, FIRST_FRAME_ROWS, type BinderSidebarProps } from "./BinderSidebar";
import { binderItem, projectOf } from "../model/binderFixtures";
import type { BinderItem, BinderType, ProjectState } from "../model/records";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const item = (id: string, type: BinderType, parentId: string | null, sortOrder = 1, extra: Partial<BinderItem> = {}) =>
  binderItem(id, type, parentId, sortOrder, { title: `T-${id}`, status: "draft", ...extra });

const project = (binder: BinderItem[], selectedItemId: string | null = null, id = "p") =>
  projectOf(binder, [], { id, selectedItemId });

const binder = [
  item("v", "volume", null, 1),
  item("u", "scene", "v", 1),
  item("c1", "chapter", "u", 1),
  item("c2", "chapter", "u", 2, { includeInCompile: false }),
  item("v2", "volume", null, 2),
  item("n", "note", null, 3),
];

let container: HTMLDivElement;
let root: Root;
let calls: Array<[string, ...unknown[]]>;

function props(p: ProjectState, extra: Partial<BinderSidebarProps> = {}): BinderSidebarProps {
  const spy =
    (name: string) =>
    (...args: unknown[]) =>
      calls.push([name, ...args]);
  return {
    library: { activeProjectId: p.id, projects: [p] },
    project: p,
    filteredBinder: p.binder,
    selectedWords: 1500,
    totalWords: 12345,
    itemWordCounts: { u: 1200, c1: 1200 },
    onAddProject: spy("addProject"),
    onSwitchProject: spy("switchProject"),
    onOpenDirectory: spy("openDirectory"),
    onCreateDirectoryProject: spy("createDirectoryProject"),
    onShowBackups: spy("showBackups"),
    onImportNovelClick: spy("importNovel"),
    onImportSampleProject: spy("importSample"),
    onRenameProject: spy("renameProject"),
    onDeleteProject: spy("deleteProject"),
    onSelectItem: spy("select"),
    onAddVolume: spy("addVolume"),
    onAddScene: spy("addScene"),
    onAddChapter: spy("addChapter"),
    onAddNote: spy("addNote"),
    onRenameItem: spy("rename"),
    onDuplicateItem: spy("duplicate"),
    onMoveItem: spy("move"),
    onSetItemStatus: spy("status"),
    onToggleIncludeInCompile: spy("compile"),
    onDeleteItem: spy("delete"),
    ...extra,
  };
}

const render = (p: BinderSidebarProps) => act(() => root.render(<BinderSidebar {...p} />));
const rows = () => [...container.querySelectorAll<HTMLElement>(".binder-row")];
const rowIds = () => rows().map((row) => row.dataset.itemId);
const row = (id: string) => container.querySelector<HTMLElement>(`[data-item-id="${id}"]`)!;
const menu = () => document.querySelector<HTMLElement>(".binder-menu");
const menuEntries = () => [...(menu()?.querySelectorAll(".menu-entry, .menu-status") ?? [])].map((e) => e.textContent);
const click = (el: Element) => act(() => el.dispatchEvent(new MouseEvent("click", { bubbles: true })));
const rightClick = (el: Element, x: number, y: number) =>
  act(() => el.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: x, clientY: y })));

beforeEach(() => {
  calls = [];
  container = document.createElement("div");
  document.body.appendChild(container);
  root = createRoot(container);
  Object.assign(window, { innerWidth: 1280, innerHeight: 600 });
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe("binder rows", () => {
  it("shows the tree in display order, indented, with badges and status texts", () => {
    render(props(project(binder, "c1")));
    expect(rowIds()).toEqual(["v", "u", "c1", "c2", "v2", "n"]);
    expect(row("c1").style.paddingLeft).toBe("22px");
    expect(row("c1").className).toBe("binder-row type-chapter active");
    expect(row("u").title).toBe("单元：T-u");
    expect(row("u").querySelector(".word-badge")!.textContent).toBe("1,200字");
    expect(row("c2").querySelector(".word-badge")!.textContent).toBe("0字");
    expect(row("n").querySelector(".word-badge")).toBeNull();
    expect(row("c2").querySelector(".row-status")!.textContent).toBe("不导出");
    expect(row("c1").querySelector(".row-status")!.textContent).toBe("草稿");
    expect(container.querySelector(".today-words")!.textContent).toBe("当前章节 1,500 字，项目累计 12,345 字");
    expect(container.querySelector<HTMLElement>(".today-fill")!.style.width).toBe("75%");
  });

  it("toggles a unit with children on every click, and only selects an empty volume", () => {
    render(props(project(binder)));
    expect(row("v2").querySelector(".disclosure svg")).toBeNull();
    click(row("u"));
    expect(rowIds()).toEqual(["v", "u", "v2", "n"]);
    click(row("u"));
    expect(rowIds()).toEqual(["v", "u", "c1", "c2", "v2", "n"]);
    click(row("v2"));
    expect(rowIds()).toHaveLength(6);
    expect(calls.filter((c) => c[0] === "select").map((c) => c[1])).toEqual(["u", "u", "v2"]);
  });

  it("expands collapsed ancestors when the selection moves inside them", () => {
    const p = props(project(binder));
    render(p);
    click(row("v"));
    expect(rowIds()).toEqual(["v", "v2", "n"]);
    render({ ...p, project: project(binder, "c2") });
    expect(rowIds()).toEqual(["v", "u", "c1", "c2", "v2", "n"]);
  });

  it("shows every filtered row regardless of collapse while a search filters", () => {
    const p = props(project(binder));
    render(p);
    click(row("v"));
    render({ ...p, filteredBinder: [binder[1], binder[2]] });
    expect(rowIds()).toEqual(["u", "c1"]);
  });

  it("renders titles as text", () => {
    const hostile = item("x", "chapter", null, 1, { title: '<img src=x onerror="window.__owned=1">' });
    render(props(project([hostile])));
    expect(container.querySelector("img")).toBeNull();
    expect(row("x").querySelector(".row-title")!.textContent).toBe(hostile.title);
  });

  it("forgets collapsed rows when another project is shown", () => {
    const p = props(project(binder));
    render(p);
    click(row("v"));
    render({ ...p, project: project(binder, null, "other") });
    expect(rowIds()).toHaveLength(6);
  });
});

describe("counts of a book whose folder has not answered yet", () => {
  it("are left out, never shown as 0, and come back once known", () => {
    const p = project(binder, "c1");
    render(props(p, { selectedWords: null, totalWords: null, itemWordCounts: null }));
    expect(container.querySelector(".today-words")?.textContent).toBe("正在从项目文件夹读取正文，字数稍后显示");
    expect(container.querySelectorAll(".word-badge")).toHaveLength(0);
    render(props(p));
    expect(container.querySelector(".today-words")?.textContent).toBe("当前章节 1,500 字，项目累计 12,345 字");
    expect(row("c1").querySelector(".word-badge")?.textContent).toBe("1,200字");
  });
});

describe("a long outline", () => {
  const chapters = (n: number) => Array.from({ length: n }, (_, i) => item(`c${i + 1}`, "chapter", "v", i + 1));
  const long = [item("v", "volume", null, 1), ...chapters(200)];
  // The rest follows a frame and a task later, which a loaded machine may
  // hold back: wait for it, a frame at a time, for up to two seconds.
  const allDrawn = async (count: number) => {
    for (let waited = 0; rows().length !== count && waited < 2000; waited += 20) {
      await act(() => new Promise<void>((done) => setTimeout(done, 20)));
    }
    return rows().length;
  };

  it("draws its first screenful at once and every row from the task after that frame, in order", async () => {
    render(props(project(long)));
    expect(rowIds()).toEqual(["v", ...chapters(FIRST_FRAME_ROWS - 1).map((c) => c.id)]);
    await allDrawn(201);
    expect(rowIds()).toEqual(long.map((i) => i.id));
  });

  it("keeps every row through edits once drawn, and starts over for another project", async () => {
    render(props(project(long)));
    expect(await allDrawn(201)).toBe(201);
    const grown = [...long, item("c201", "chapter", "v", 201)];
    render(props(project(grown, "c201")));
    expect(rows()).toHaveLength(202);
    expect(row("c201").className).toContain("active");

    render(props(project(long, null, "other")));
    expect(rows()).toHaveLength(FIRST_FRAME_ROWS);
    expect(await allDrawn(201)).toBe(201);
  });

  it("that a placeholder outline turns into under the same project draws at once what fits", async () => {
    render(props(project([])));
    await act(() => new Promise<void>((done) => setTimeout(done, 50)));
    render(props(project(long)));
    expect(rows()).toHaveLength(FIRST_FRAME_ROWS);
    expect(await allDrawn(201)).toBe(201);
  });
});

describe("context menu", () => {
  it("opens at the pointer, clamped to the window, and selects the row first", () => {
    render(props(project(binder)));
    rightClick(row("c1"), 1250, 500);
    expect(calls.at(-1)).toEqual(["select", "c1"]);
    expect(menu()!.style.left).toBe("1022px");
    expect(menu()!.style.top).toBe("152px");
  });

  it("lists the entries of a unit with its descendants and runs them", () => {
    render(props(project(binder)));
    rightClick(row("u"), 10, 10);
    expect(menuEntries()).toEqual([
      "在此单元下新建章节",
      "重命名",
      "复制此节点",
      "上移",
      "下移",
      "灵感",
      "待写",
      "草稿",
      "修订",
      "完成",
      "从导出中排除",
      "删除单元及 2 个下级",
    ]);
    expect(menu()!.querySelector(".menu-status.active")!.textContent).toBe("草稿");
    click([...menu()!.querySelectorAll(".menu-status")][3]);
    expect(calls.at(-1)).toEqual(["status", "u", "revising"]);
    expect(menu()).toBeNull();
  });

  it("offers the next chapter of the same unit and re-inclusion for an excluded chapter", () => {
    render(props(project(binder)));
    rightClick(row("c2"), 10, 10);
    expect(menuEntries()).toContain("复制章节与正文");
    expect(menuEntries()).toContain("加入导出范围");
    expect(menuEntries()).toContain("删除章节");
    click(menu()!.querySelector(".menu-entry")!);
    expect(calls.at(-1)).toEqual(["addChapter", "u"]);
  });

  it("expands a collapsed volume before adding a unit in it", () => {
    render(props(project(binder)));
    click(row("v"));
    rightClick(row("v"), 10, 10);
    click(menu()!.querySelector(".menu-entry")!);
    expect(calls.at(-1)).toEqual(["addScene", "v"]);
    expect(rowIds()).toHaveLength(6);
  });

  it("closes on Escape and on a click elsewhere, but not on a click inside", () => {
    render(props(project(binder)));
    rightClick(row("c1"), 10, 10);
    click(menu()!.querySelector(".menu-title")!);
    expect(menu()).not.toBeNull();
    act(() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(menu()).toBeNull();
    click(row("c1").querySelector(".row-more")!);
    expect(menu()).not.toBeNull();
    click(document.body);
    expect(menu()).toBeNull();
  });

  it("takes the rows' tooltips away while it is open, opened by a right-click or by 更多, and gives them back", () => {
    const tooltips = () => rows().flatMap((r) => [r, r.querySelector(".row-more")!]).map((e) => e.getAttribute("title"));
    render(props(project(binder)));
    expect(tooltips().filter((t) => t === null)).toEqual([]);
    expect(row("c1").title).toBe("章节：T-c1");
    for (const open of [() => rightClick(row("c1"), 10, 10), () => click(row("c1").querySelector(".row-more")!)]) {
      open();
      expect(menu()).not.toBeNull();
      expect(tooltips().filter((t) => t !== null)).toEqual([]);
      act(() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
      expect(menu()).toBeNull();
      expect(row("c1").title).toBe("章节：T-c1");
      expect(row("c1").querySelector(".row-more")!.getAttribute("title")).toBe("更多目录操作");
    }
  });

  it("hides entries whose callback is missing", () => {
    render(props(project(binder), { onDeleteItem: undefined, onMoveItem: undefined, onAddScene: undefined }));
    rightClick(row("v"), 10, 10);
    expect(menuEntries()).toEqual(["重命名", "复制此节点", "灵感", "待写", "草稿", "修订", "完成", "从导出中排除"]);
  });
});

describe("project panel", () => {
  it("marks folder projects, offers the sample only while missing, and shows the folder", () => {
    const folder = { ...project(binder), dirPath: "/data/书" };
    const local = { ...project([], null, "q"), title: "草稿本" };
    render({ ...props(folder), library: { activeProjectId: "p", projects: [folder, local] } });
    expect([...container.querySelectorAll("option")].map((o) => o.textContent)).toEqual(["书 📂", "草稿本 🌐"]);
    expect(container.querySelector(".project-dir")!.textContent).toBe("目录: /data/书");
    expect(container.textContent).toContain("💡 导入示例《vade》");
    const sample = { ...local, id: "sample-longye-project" };
    render({ ...props(folder), library: { activeProjectId: "p", projects: [folder, sample] } });
    expect(container.textContent).not.toContain("导入示例");
  });
});
