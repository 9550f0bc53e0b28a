import { describe, expect, it } from "vitest";
import { chapterComments } from "./chapterComments";
import { addTask, defaultTasks, readTasks, removeTask, toggleTask } from "./revisionTasks";
import { readSceneMetadata, withSceneField } from "./sceneFields";

describe("revision tasks", () => {
  it.each<[string, string | null, string[]]>([
    ["nothing stored gives the defaults", null, ["struct-1", "char-1", "lang-1", "pace-1", "lore-1"]],
    ["text that does not parse gives the defaults", "[{", ["struct-1", "char-1", "lang-1", "pace-1", "lore-1"]],
    ["a stored empty list stays empty", "[]", []],
    ["a deleted default stays deleted", JSON.stringify(removeTask(defaultTasks(), "lang-1")), ["struct-1", "char-1", "pace-1", "lore-1"]],
    ["entries that are not objects are dropped", '[1,null,{"id":"x","category":"人物","text":"t","completed":true}]', ["x"]],
  ])("%s", (_name, raw, ids) => {
    expect(readTasks(raw).map((t) => t.id)).toEqual(ids);
  });

  it("adds a trimmed task with a time id, ignores a blank one, and toggles", () => {
    const added = addTask([], "节奏", "  加快第二幕 ", 1700000000000);
    expect(added).toEqual([{ id: "custom-1700000000000", category: "节奏", text: "加快第二幕", completed: false }]);
    expect(addTask(added, "节奏", "   ")).toEqual(added);
    expect(toggleTask(added, "custom-1700000000000")[0].completed).toBe(true);
  });
});

describe("scene fields", () => {
  it.each<[string, string, Record<string, unknown>]>([
    ["keeps other keys", '{"time":"清晨","timelineCards":{"t":"x"}}', { time: "清晨", timelineCards: { t: "x" }, conflict: "对峙" }],
    ["starts over from text that does not parse", "{oops", { conflict: "对峙" }],
    ["starts over from a list", "[1]", { conflict: "对峙" }],
  ])("setting a field %s", (_name, before, after) => {
    expect(readSceneMetadata(withSceneField(before, "conflict", "对峙"))).toEqual(after);
  });
});

describe("chapter comments", () => {
  it("lists comment tags first, then commented spans, with references decoded", () => {
    const stored =
      '<p>他<span data-comment="旧式&quot;批注&quot;">回头</span>看</p>' +
      "<p><comment value='语气太&amp;重&#10;再想想'>他<strong>大喊</strong></comment>一声</p>" +
      '<p><comment value="">空批注</comment></p>';
    expect(chapterComments(stored)).toEqual([
      { passage: "他大喊", comment: "语气太&重\n再想想" },
      { passage: "空批注", comment: "" },
      { passage: "回头", comment: '旧式"批注"' },
    ]);
  });

  it("finds none in plain text", () => {
    expect(chapterComments("<p>没有批注</p>")).toEqual([]);
  });
});
