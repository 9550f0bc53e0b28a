// The export centre's first picture: the preview is shown at once, clipped,
// and can be scrolled from the frame after (its scrolling box made in the
// first frame held the whole dialog back).
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { buildSampleProject } from "../../model/sampleProject";
import { ExportCenterDialog } from "./ExportCenterDialog";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLDivElement;
let root: Root;
beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] }));
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  vi.useRealTimers();
});

describe("ExportCenterDialog preview", () => {
  it("shows the first chapter at once and scrolls from the frame after", () => {
    const project = buildSampleProject();
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
    act(() =>
      root.render(<ExportCenterDialog isOpen onClose={() => {}} project={project} documents={project.documents} binder={project.binder} />),
    );
    const preview = () => host.querySelector(".export-preview") as HTMLElement;
    expect(preview().textContent).toMatch(/^第一章：雨夜警告\n/);
    expect(preview().classList.contains("is-first-frame")).toBe(true);
    act(() => vi.advanceTimersByTime(40));
    expect(preview().classList.contains("is-first-frame")).toBe(false);
  });
});
