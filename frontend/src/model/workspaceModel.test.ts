import { describe, expect, it } from "vitest";
import { makeBinderItem } from "./projects";
import type { BinderItem, BinderType, ProjectState } from "./records";
import {
  clampSplitRatio,
  collectDescendants,
  editorFontStack,
  EDITOR_FONT_STACKS,
  firstEntityId,
  firstWritableItem,
  readSceneMetadata,
  withSceneMetadata,
} from "./workspaceModel";
import { createProjectTemplate } from "./projects";

const item = (id: string, type: BinderType, parentId: string | null = null): BinderItem =>
  makeBinderItem("p", "t", { id, parentId, type, title: id, synopsis: "", status: "todo", targetWordCount: 0, sortOrder: 1 });

const withBinder = (binder: BinderItem[], selectedItemId: string | null = null): ProjectState => ({
  ...createProjectTemplate(1),
  binder,
  selectedItemId,
});

describe("workspace helpers", () => {
  it.each<[string, BinderItem[], string | null, string | null]>([
    ["first chapter or unit in list order", [item("v", "volume"), item("n", "note"), item("s", "scene"), item("c", "chapter")], null, "s"],
    ["else the first item that is not a volume", [item("v", "volume"), item("n", "note")], null, "n"],
    ["else the selection", [item("v1", "volume"), item("v2", "volume")], "v2", "v2"],
    ["else nothing", [], null, null],
  ])("firstWritableItem: %s", (_case, binder, selected, expected) => {
    expect(firstWritableItem(withBinder(binder, selected))).toBe(expected);
  });

  it("firstEntityId", () => {
    const project = createProjectTemplate(1);
    expect(firstEntityId(project)).toBeNull();
    expect(firstEntityId({ ...project, storyEntities: [{ id: "e1" }, { id: "e2" }] as ProjectState["storyEntities"] })).toBe("e1");
  });

  it("collectDescendants takes the whole subtree, whatever the list order", () => {
    const binder = [item("leaf", "chapter", "unit"), item("unit", "scene", "vol"), item("vol", "volume"), item("other", "chapter", "vol2"), item("vol2", "volume")];
    expect([...collectDescendants(binder, "vol")].sort()).toEqual(["leaf", "unit", "vol"]);
    expect([...collectDescendants(binder, "leaf")]).toEqual(["leaf"]);
    expect([...collectDescendants(binder, "missing")]).toEqual(["missing"]);
  });

  it.each([
    [90, 85],
    [10, 15],
    [15, 15],
    [62.5, 62.5],
    [Number.NaN, 50],
    [Number.POSITIVE_INFINITY, 50],
  ])("clampSplitRatio(%d) is %d", (value, expected) => {
    expect(clampSplitRatio(value)).toBe(expected);
  });

  it("editor font stacks quote each family and end with the generic one", () => {
    expect(EDITOR_FONT_STACKS.serif).toBe('"Songti SC", "STSong", "SimSun", "NSimSun", "Noto Serif CJK SC", serif');
    expect(EDITOR_FONT_STACKS.sans).toBe('"PingFang SC", "Helvetica Neue", "Microsoft YaHei", "Segoe UI", "Heiti SC", sans-serif');
    expect(EDITOR_FONT_STACKS.monospace).toBe('"Menlo", "Monaco", "Consolas", "Courier New", monospace');
    expect(editorFontStack("kaiti")).toBe(EDITOR_FONT_STACKS.kaiti);
    expect(editorFontStack("comic")).toBe(EDITOR_FONT_STACKS.serif);
  });

  it.each([
    ["", {}],
    ["not json", {}],
    ["[1]", {}],
    ["null", {}],
    ['{"time":"第二天"}', { time: "第二天" }],
  ])("scene metadata %j reads as %j", (text, expected) => {
    expect(readSceneMetadata(text)).toEqual(expected);
  });

  it("setting one metadata key keeps the others and writes compact JSON", () => {
    expect(withSceneMetadata('{"time":"清晨"}', "conflict", "对峙")).toBe('{"time":"清晨","conflict":"对峙"}');
    expect(withSceneMetadata("broken", "timelineCards", { "main-plot": "来信" })).toBe('{"timelineCards":{"main-plot":"来信"}}');
  });
});
