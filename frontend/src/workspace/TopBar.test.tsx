import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { TopBar, type TopBarProps } from "./TopBar";
import type { WorkspaceView } from "../model/view";
import { ItemRemovalDialog } from "./dialogs/ItemRemovalDialog";
import type { ItemRemoval } from "../model/itemRemoval";
import type { ProjectState, SearchHit } from "../model/records";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const project: ProjectState = {
  id: "p",
  title: "雾中书",
  author: "",
  targetWordCount: 0,
  updatedAt: "",
  selectedItemId: null,
  binder: [],
  documents: [],
  snapshots: [],
  storyEntities: [],
};

let container: HTMLDivElement;
let root: Root;
let calls: Array<[string, ...unknown[]]>;

function props(extra: Partial<TopBarProps> = {}): TopBarProps {
  const spy =
    (name: string) =>
    (...args: unknown[]) =>
      calls.push([name, ...args]);
  return {
    project,
    query: "",
    view: "write",
    searchResults: [],
    isZenMode: false,
    isSplitScreen: false,
    onQueryChange: spy("query"),
    onViewChange: spy("view"),
    onSelectResult: spy("result"),
    onAddEntity: spy("entity"),
    onAddSnapshot: spy("snapshot"),
    onExportTxt: spy("exportTxt"),
    onExportProjectJson: spy("exportJson"),
    onZenModeToggle: spy("zen"),
    onToggleSplitScreen: spy("split"),
    onToggleInspector: spy("inspector"),
    onOpenSystemSettings: spy("settings"),
    onSaveProject: spy("save"),
    ...extra,
  };
}

const render = (node: React.ReactNode) => act(() => root.render(node));
const click = (el: Element) => act(() => el.dispatchEvent(new MouseEvent("click", { bubbles: true })));
const $ = <T extends Element = HTMLElement>(selector: string) => container.querySelector<T>(selector);
const byTitle = (title: string) => $(`[title="${title}"]`);
const buttonWithText = (text: string) => [...container.querySelectorAll("button")].find((b) => b.textContent?.includes(text))!;

beforeEach(() => {
  calls = [];
  container = document.createElement("div");
  document.body.appendChild(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe("search results", () => {
  const hits: SearchHit[] = [
    { itemId: "c1", type: "chapter", title: "第一章", preview: "雨夜===来信===，又一封===来信===" },
    { itemId: "e1", type: "entity", title: "<b>沈闻</b>", preview: '<img src=x onerror="window.__owned=1">===灯===' },
    { itemId: "u1", type: "scene", title: "单元", preview: "无标记" },
  ];

  it("shows only with a non-blank query and at least one hit", () => {
    render(<TopBar {...props({ query: "  ", searchResults: hits })} />);
    expect($(".search-results")).toBeNull();
    render(<TopBar {...props({ query: "灯", searchResults: [] })} />);
    expect($(".search-results")).toBeNull();
    render(<TopBar {...props({ query: "灯", searchResults: hits })} />);
    expect($(".search-results-head")!.textContent).toBe("找到 3 个全文匹配项 (SQLite FTS5)：");
  });

  it("highlights every second piece and keeps markup as text", () => {
    render(<TopBar {...props({ query: "灯", searchResults: hits })} />);
    const [first, second, third] = [...container.querySelectorAll(".search-hit")];
    expect([...first.querySelectorAll("mark")].map((m) => m.textContent)).toEqual(["来信", "来信"]);
    expect(first.querySelector(".search-hit-preview")!.textContent).toBe("雨夜来信，又一封来信");
    expect(container.querySelector("img, b")).toBeNull();
    expect(second.querySelector(".search-hit-title")!.textContent).toBe("<b>沈闻</b>");
    expect(second.querySelector(".search-badge")!.textContent).toBe("设定");
    expect(third.querySelector(".search-badge")!.textContent).toBe("单元");
    expect(third.querySelector("mark")).toBeNull();
    click(second);
    expect(calls.at(-1)).toEqual(["result", "e1"]);
  });
});

describe("view switch", () => {
  it.each<[WorkspaceView, string]>([
    ["write", "大纲规划 ▾"],
    ["board", "剧情板 ▾"],
    ["outline", "大纲表 ▾"],
    ["timeline", "时间轴 ▾"],
    ["bible", "大纲规划 ▾"],
  ])("in %s the planning button reads %s", (view, label) => {
    render(<TopBar {...props({ view })} />);
    const planning = $(".planning > button")!;
    expect(planning.textContent!.trim()).toBe(label);
    expect(planning.classList.contains("active")).toBe(["board", "outline", "timeline"].includes(view));
    expect($(".view-switch > button.active")?.textContent?.trim() ?? null).toBe(
      view === "write" ? "稿件" : view === "bible" ? "设定库" : null,
    );
  });

  it("chooses a planning view from its menu and closes the menu", () => {
    render(<TopBar {...props({ view: "outline" })} />);
    click($(".planning > button")!);
    expect($(".planning-menu button.active")!.textContent!.trim()).toBe("大纲表");
    expect($(".top-bar-cover")).not.toBeNull();
    click(buttonWithText("时间轴"));
    expect(calls.at(-1)).toEqual(["view", "timeline"]);
    expect($(".planning-menu")).toBeNull();
    expect($(".top-bar-cover")).toBeNull();
  });

  it("closes both menus with a click on the covering layer", () => {
    render(<TopBar {...props()} />);
    click(byTitle("备份与导出项目文件")!);
    expect($(".file-menu")).not.toBeNull();
    click($(".top-bar-cover")!);
    expect($(".file-menu")).toBeNull();
  });
});

describe("action buttons", () => {
  it("offers saving only for a folder project", () => {
    render(<TopBar {...props()} />);
    expect(byTitle("保存本地项目 (Ctrl+S)")).toBeNull();
    render(<TopBar {...props({ project: { ...project, dirPath: "/data/书" } })} />);
    click(byTitle("保存本地项目 (Ctrl+S)")!);
    expect(calls.at(-1)).toEqual(["save"]);
  });

  it("runs each file menu entry once and closes the menu", () => {
    render(<TopBar {...props()} />);
    click(byTitle("备份与导出项目文件")!);
    click(buttonWithText("稿件编译导出中心"));
    click(byTitle("备份与导出项目文件")!);
    click(buttonWithText("备份项目 JSON"));
    expect(calls).toEqual([["exportTxt"], ["exportJson"]]);
    expect($(".file-menu")).toBeNull();
  });

  it("shows zen mode and split screen as on", () => {
    render(<TopBar {...props({ isZenMode: true, isSplitScreen: true })} />);
    expect(byTitle("禅修专注模式 (Esc)")!.classList.contains("on")).toBe(true);
    expect(byTitle("分屏对照模式")!.classList.contains("tinted")).toBe(true);
  });
});

describe("item removal dialog", () => {
  const unit: ItemRemoval = { itemId: "u", title: "<i>雨</i>", itemType: "scene", typeWord: "单元", descendants: 2, step: 1 };
  const dialog = (removal: ItemRemoval, countdown = 0) => (
    <ItemRemovalDialog
      removal={removal}
      projectTitle="雾中书"
      countdown={countdown}
      onCancel={() => calls.push(["cancel"])}
      onAdvance={() => calls.push(["advance"])}
      onConfirm={() => calls.push(["confirm"])}
    />
  );

  it("asks a unit for a second step and warns about its children", () => {
    render(dialog(unit));
    expect($("h2")!.textContent).toBe("确认删除单元");
    expect(container.textContent).toContain("项目：雾中书");
    expect(container.textContent).toContain("📁 「<i>雨</i>」");
    expect(container.textContent).toContain("该节点下含有 2 个子项目。");
    expect(buttonWithText("下一步 (强确认)").className).toBe("berry");
    click(buttonWithText("下一步 (强确认)"));
    expect(calls).toEqual([["advance"]]);
  });

  it("deletes a lone chapter in one step", () => {
    render(dialog({ ...unit, itemType: "chapter", typeWord: "章节", descendants: 0 }));
    expect(buttonWithText("确认删除").className).toBe("teal");
    click(buttonWithText("确认删除"));
    expect(calls).toEqual([["confirm"]]);
  });

  it("holds the final button while the countdown runs", () => {
    render(dialog({ ...unit, step: 2 }, 3));
    const confirm = buttonWithText("🔥");
    expect(confirm.textContent).toBe("🔥 请冷静考虑 (3s)");
    expect((confirm as HTMLButtonElement).disabled).toBe(true);
    render(dialog({ ...unit, step: 2 }, 0));
    expect(buttonWithText("🔥").textContent).toBe("🔥 我已完全知晓风险，确认彻底删除");
    click($(".removal-card")!);
    expect(calls).toEqual([]);
    click($(".removal-overlay")!);
    expect(calls).toEqual([["cancel"]]);
  });
});
