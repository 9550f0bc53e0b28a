// Daily counts follow the writer's own calendar, not UTC. Node reads a new
// TZ at once, so each block below runs in the zone it names.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { localDateKey, setItemText } from "./projectEdits";
import type { ProjectState } from "./records";

const note = (content: string): ProjectState => ({
  id: "p",
  title: "",
  author: "",
  targetWordCount: 0,
  updatedAt: "",
  selectedItemId: "n",
  binder: [],
  documents: [{ id: "d", binderItemId: "n", content, storagePath: "", format: "markdown", contentHash: "", updatedAt: "" }],
  snapshots: [],
  storyEntities: [],
});

describe.each([
  // Shanghai is UTC+8: local midnight is 16:00 UTC of the day before.
  ["Asia/Shanghai", "2026-03-01T15:59:00Z", "2026-03-01T16:01:00Z", "2026-03-01", "2026-03-02"],
  // Los Angeles is UTC-8 in winter: local midnight is 08:00 UTC.
  ["America/Los_Angeles", "2026-03-02T07:59:00Z", "2026-03-02T08:01:00Z", "2026-03-01", "2026-03-02"],
])("in %s", (zone, before, after, dayBefore, dayAfter) => {
  const previous = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = zone;
  });
  afterAll(() => {
    if (previous === undefined) delete process.env.TZ;
    else process.env.TZ = previous;
  });

  it("keys the day by the local date", () => {
    expect(new Date(before).getTimezoneOffset()).not.toBe(0);
    expect(localDateKey(new Date(before))).toBe(dayBefore);
    expect(localDateKey(new Date(after))).toBe(dayAfter);
  });

  it("splits words typed across local midnight into two days", () => {
    const evening = setItemText(note(""), "n", "一二三", new Date(before));
    const morning = setItemText(evening, "n", "一二三四五", new Date(after));
    expect(morning.dailyWordCounts).toEqual({ [dayBefore]: 3, [dayAfter]: 2 });
  });
});

it("counts every increase of the day: a paste, then a deletion undone, adds the undone words again", () => {
  const now = new Date(2026, 2, 5, 10, 0);
  const pasted = setItemText(note("开头"), "n", "开头" + "字".repeat(300), now);
  const deleted = setItemText(pasted, "n", "开头" + "字".repeat(250), now);
  const undone = setItemText(deleted, "n", "开头" + "字".repeat(300), now);
  expect([pasted, deleted, undone].map((p) => p.dailyWordCounts?.["2026-03-05"])).toEqual([300, 300, 350]);
});
