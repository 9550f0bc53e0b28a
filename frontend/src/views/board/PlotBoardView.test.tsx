// The board's own card order against the workspace's items: it follows them
// while no card is dragged, holds the live order during a drag, and commits
// that order when the drag ends.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { binderItem } from "../../model/binderFixtures";
import type { BinderItem } from "../../model/records";
import { FIRST_FRAME_CARDS, PlotBoardView } from "./PlotBoardView";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const items = (...ids: string[]) => ids.map((id, k) => binderItem(id, "chapter", null, k + 1));
const shownIds = () => [...document.querySelectorAll(".plot-card")].map((card) => card.id.slice("card-".length));

let root: Root;
let onReorderItems: ReturnType<typeof vi.fn<(order: BinderItem[], movedId: string) => void>>;

function render(boardItems: BinderItem[]) {
  act(() =>
    root.render(
      <PlotBoardView
        boardItems={boardItems}
        wordsOf={() => 0}
        selectedItemId={null}
        onAddChapter={() => undefined}
        onSelectItem={() => undefined}
        onReorderItems={onReorderItems}
      />,
    ),
  );
}

function drag(type: "dragstart" | "dragover" | "dragend", id: string) {
  const event = new Event(type, { bubbles: true, cancelable: true });
  Object.defineProperty(event, "dataTransfer", {
    value: { setData: () => undefined, effectAllowed: "", dropEffect: "" },
  });
  act(() => {
    document.getElementById("card-" + id)!.dispatchEvent(event);
  });
}

beforeEach(() => {
  document.body.innerHTML = "<div id=root></div>";
  root = createRoot(document.getElementById("root")!);
  onReorderItems = vi.fn<(order: BinderItem[], movedId: string) => void>();
});

afterEach(() => act(() => root.unmount()));

describe("PlotBoardView order", () => {
  it("follows the workspace's items while no card is dragged", () => {
    render(items("a", "b", "c"));
    render(items("c", "a", "b", "d"));
    expect(shownIds()).toEqual(["c", "a", "b", "d"]);
  });

  it("keeps the live order while a drag is under way, even when the items change, and commits it at the end", () => {
    render(items("a", "b", "c", "d"));
    drag("dragstart", "d");
    drag("dragover", "b");
    expect(shownIds()).toEqual(["a", "d", "b", "c"]);
    // A save or an edit elsewhere gives new item records mid-drag.
    render(items("a", "b", "c", "d"));
    expect(shownIds()).toEqual(["a", "d", "b", "c"]);
    drag("dragover", "a");
    drag("dragend", "d");
    expect(onReorderItems).toHaveBeenCalledTimes(1);
    expect(onReorderItems.mock.calls[0][0].map((item) => item.id)).toEqual(["d", "a", "b", "c"]);
    expect(onReorderItems.mock.calls[0][1]).toBe("d");
  });

  it("shows the workspace's order again after a drop the workspace did not take", () => {
    render(items("a", "b", "c"));
    drag("dragstart", "a");
    drag("dragover", "c");
    expect(shownIds()).toEqual(["b", "c", "a"]);
    drag("dragend", "a");
    expect(onReorderItems).toHaveBeenCalledTimes(1);
    expect(shownIds()).toEqual(["a", "b", "c"]);
  });

  it("ignores a dragover and a dragend when no card of the board was dragged", () => {
    render(items("a", "b", "c"));
    drag("dragover", "a");
    drag("dragend", "c");
    expect(shownIds()).toEqual(["a", "b", "c"]);
    expect(onReorderItems).not.toHaveBeenCalled();
  });
});

describe("PlotBoardView cards", () => {
  const cardText = (id: string) => document.getElementById("card-" + id)!.textContent;

  it.each([
    ["title", { title: "雨夜来客" }, "雨夜来客"],
    ["status", { status: "done" }, "完成"],
    ["synopsis", { synopsis: "沈闻登门" }, "沈闻登门"],
    ["word target", { targetWordCount: 3000 }, "0 / 3,000 字"],
  ] as const)("show a changed %s of a new record, and keep cards whose values did not change", (_field, change, shown) => {
    const before = items("a", "b");
    render(before);
    expect(cardText("a")).not.toContain(shown);
    render([{ ...before[0], ...change, sortOrder: 9 }, { ...before[1], sortOrder: 10 }]);
    expect(cardText("a")).toContain(shown);
    expect(cardText("b")).not.toContain(shown);
    expect(shownIds()).toEqual(["a", "b"]);
  });
});

describe("PlotBoardView on a long board", () => {
  const many = (n: number) => items(...Array.from({ length: n }, (_, k) => "c" + k));
  const nextFrameAndTask = () => act(() => vi.advanceTimersByTime(40));

  beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] }));
  afterEach(() => vi.useRealTimers());

  it("shows the first screenful of cards first and every card, in order, after the first frame", () => {
    const board = many(FIRST_FRAME_CARDS + 82);
    render(board);
    expect(shownIds()).toEqual(board.slice(0, FIRST_FRAME_CARDS).map((item) => item.id));
    nextFrameAndTask();
    expect(shownIds()).toEqual(board.map((item) => item.id));
    // Items added later show at once.
    render(many(FIRST_FRAME_CARDS + 90));
    expect(shownIds()).toHaveLength(FIRST_FRAME_CARDS + 90);
  });

  it("commits every item when a drag ends before the remaining cards were rendered", () => {
    const board = many(FIRST_FRAME_CARDS + 10);
    render(board);
    drag("dragstart", "c3");
    drag("dragover", "c0");
    drag("dragend", "c3");
    const committed = onReorderItems.mock.calls[0][0].map((item) => item.id);
    expect(committed).toEqual(["c3", "c0", "c1", "c2", ...board.slice(4).map((item) => item.id)]);
    nextFrameAndTask();
    expect(shownIds()).toHaveLength(FIRST_FRAME_CARDS + 10);
  });
});
