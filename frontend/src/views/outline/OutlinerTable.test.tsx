// The outline table's first frame: only the rows in the scroller's view, then
// the margin rows beyond its edge from the task after that frame.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { binderItem } from "../../model/binderFixtures";
import { OutlinerTable } from "./OutlinerTable";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// The scroller's height as the page computes it before measuring: the window's less the room above.
const VIEW_HEIGHT = window.innerHeight - 220;
const chapters = Array.from({ length: 60 }, (_, k) => binderItem("c" + k, "chapter", "v", k + 1));
const binder = [binderItem("v", "volume", null), ...chapters];
const shownIds = () => [...document.querySelectorAll(".outline-row")].map((row) => row.getAttribute("data-item-id"));

let root: Root;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
  vi.stubGlobal("ResizeObserver", class { observe() {} disconnect() {} });
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.classList.contains("outline-scroller") ? VIEW_HEIGHT : 0;
  });
  document.body.innerHTML = "<div id=root></div>";
  root = createRoot(document.getElementById("root")!);
});

afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

it("renders the rows in view in its first frame and four more beyond the edge after it", () => {
  const noop = () => undefined;
  act(() =>
    root.render(
      <OutlinerTable
        boardItems={chapters}
        binder={binder}
        storyEntities={[]}
        selectedItemId={null}
        onUpdateItem={noop}
        onSelectItem={noop}
        onBulkUpdateStatus={noop}
        onBulkUpdateWordCount={noop}
        onBulkDeleteItems={noop}
      />,
    ),
  );
  // The volume's row (38 px) and then chapter rows of 48 px: those starting above the view's bottom.
  const inView = Math.ceil((VIEW_HEIGHT - 38) / 48);
  expect(shownIds()).toEqual(chapters.slice(0, inView).map((item) => item.id));
  act(() => vi.advanceTimersByTime(40));
  expect(shownIds()).toEqual(chapters.slice(0, inView + 4).map((item) => item.id));
});
