// The reference list of a main character is long: its first rows show in the
// frame that answers the click, the rest right after, for each entity chosen.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ReferenceSummary } from "../../model/entityReferences";
import { FIRST_FRAME_OCCURRENCES, ReferencePanel } from "./ReferencePanel";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const summary = (prefix: string, count: number): ReferenceSummary => ({
  totalMentions: count,
  totalTagged: 0,
  occurrences: Array.from({ length: count }, (_, k) => ({ id: `${prefix}${k}`, title: `${prefix}第${k + 1}章`, textCount: 1, taggedCount: 0, status: "draft" })),
});
const shownTitles = () => [...document.querySelectorAll(".bible-occurrence-title")].map((e) => e.textContent);
const titles = (s: ReferenceSummary) => s.occurrences.map((o) => `📖 ${o.title}`);

describe("ReferencePanel", () => {
  let root: Root;
  let host: HTMLDivElement;
  const render = (entityId: string, s: ReferenceSummary) =>
    act(() => root.render(<ReferencePanel entityId={entityId} name="甲" summary={s} onOpenChapter={() => undefined} />));
  const nextFrameAndTask = () => act(() => vi.advanceTimersByTime(40));

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
  });
  afterEach(() => {
    act(() => root.unmount());
    host.remove();
    vi.useRealTimers();
  });

  it("shows the first rows of each chosen entity at once and all of them after the first frame", () => {
    const first = summary("a", FIRST_FRAME_OCCURRENCES + 40);
    render("a", first);
    expect(shownTitles()).toEqual(titles(first).slice(0, FIRST_FRAME_OCCURRENCES));
    expect(document.querySelector(".bible-figure strong")?.textContent).toBe(String(first.occurrences.length));
    nextFrameAndTask();
    expect(shownTitles()).toEqual(titles(first));

    // A recount of the same entity (its name typed into) keeps every row.
    const recounted = summary("a", FIRST_FRAME_OCCURRENCES + 41);
    render("a", recounted);
    expect(shownTitles()).toEqual(titles(recounted));

    // Another entity starts over.
    const second = summary("b", FIRST_FRAME_OCCURRENCES + 5);
    render("b", second);
    expect(shownTitles()).toEqual(titles(second).slice(0, FIRST_FRAME_OCCURRENCES));
    nextFrameAndTask();
    expect(shownTitles()).toEqual(titles(second));
  });
});
