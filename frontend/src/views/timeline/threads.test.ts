import { describe, expect, it } from "vitest";
import type { TimelineThread } from "../../model/records";
import { THREAD_PALETTE, addThread, recolourThread, removeThread, renameThread } from "./threads";

const ids = () => {
  let n = 0;
  return () => `t${++n}`;
};
const threadsOf = (count: number) => {
  let list: TimelineThread[] = [];
  const makeId = ids();
  for (let i = 0; i < count; i++) list = addThread(list, makeId);
  return list;
};

it("offers the seven named colours in order, the defaults first", () => {
  expect(THREAD_PALETTE.map((c) => c.name).join("")).toBe("孔雀绿玫瑰红琥珀金皇家蓝紫罗兰森林绿珊瑚橙");
  expect(THREAD_PALETTE.slice(0, 3).map((c) => c.color)).toEqual(["#1d6b6a", "#8f3151", "#b7791f"]);
});

describe("adding a thread", () => {
  it.each([
    [0, "故事线 1", "#1d6b6a"],
    [1, "故事线 2", "#8f3151"],
    [6, "故事线 7", "#c2512d"],
    // The palette wraps: the eighth thread takes the first colour again.
    [7, "故事线 8", "#1d6b6a"],
    [15, "故事线 16", "#8f3151"],
  ])("after %i threads: %s in %s", (count, name, color) => {
    const list = addThread(threadsOf(count), () => "new");
    expect(list).toHaveLength(count + 1);
    expect(list.at(-1)).toEqual({ id: "new", name, color });
  });

  it("names by count, so deleting the second of three and adding gives a second 故事线 3", () => {
    const three = threadsOf(3);
    const list = addThread(removeThread(three, three[1].id), () => "x");
    expect(list.map((t) => t.name)).toEqual(["故事线 1", "故事线 3", "故事线 3"]);
    expect(new Set(list.map((t) => t.id)).size).toBe(3);
  });
});

describe("editing a thread", () => {
  const list = threadsOf(2);

  it.each([
    ["  主线  ", "主线"],
    ["情感副线", "情感副线"],
  ])("renames to the trimmed name: %j", (typed, stored) => {
    expect(renameThread(list, list[1].id, typed)).toEqual([list[0], { ...list[1], name: stored }]);
  });

  it.each(["", "   ", "\n\t"])("refuses a blank name %j", (typed) => {
    expect(renameThread(list, list[0].id, typed)).toBeNull();
  });

  it("recolours only the named thread", () => {
    expect(recolourThread(list, list[0].id, "#6c429c")).toEqual([{ ...list[0], color: "#6c429c" }, list[1]]);
  });
});
