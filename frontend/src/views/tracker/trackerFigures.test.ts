// Tracker figures on the writer's own calendar. Node reads a new TZ at once,
// so each zone block below runs in the zone it names.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BinderItem, DocumentRecord } from "../../model/records";
import {
  barHeight,
  barScale,
  bookTotal,
  heatLevel,
  heatMapDays,
  heatMapStart,
  historyTotal,
  lastSevenDays,
  progressPercent,
  readGoal,
  streak,
  typedGoal,
} from "./trackerFigures";

function inZone(zone: string) {
  const previous = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = zone;
  });
  afterAll(() => {
    if (previous === undefined) delete process.env.TZ;
    else process.env.TZ = previous;
  });
}

/** A local date-time in the current zone. */
const local = (y: number, m: number, d: number, h = 12, min = 0) => new Date(y, m - 1, d, h, min);

describe.each(["Asia/Shanghai", "America/New_York", "UTC"])("in %s", (zone) => {
  inZone(zone);

  it.each([
    // [today, counts, streak]
    ["today empty, three days before", { "2026-03-04": 500, "2026-03-05": 500, "2026-03-06": 500 }, 3],
    ["today written as well", { "2026-03-04": 500, "2026-03-05": 500, "2026-03-06": 500, "2026-03-07": 200 }, 4],
    ["a gap two days ago", { "2026-03-04": 500, "2026-03-06": 500 }, 1],
    ["nothing yesterday or today", { "2026-03-05": 500 }, 0],
    ["a zero counts as no writing", { "2026-03-05": 500, "2026-03-06": 0 }, 0],
    ["values that are not numbers count as 0", { "2026-03-06": "500", "2026-03-05": 9 }, 0],
    ["across a month and a year end", { "2025-12-31": 1, "2026-01-01": 1, "2026-01-02": 1 }, 0],
  ])("streak: %s", (_label, counts, expected) => {
    expect(streak(counts, local(2026, 3, 7, 23, 59))).toBe(expected);
  });

  it("streak runs across the year end and through daylight-saving changes", () => {
    const counts: Record<string, number> = {};
    for (let d = local(2025, 3, 1); d <= local(2026, 3, 10); d = new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1)) {
      counts[`${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`] = 10;
    }
    // 2025-03-01 .. 2026-03-10 inclusive: 365 + 10 days.
    expect(streak(counts, local(2026, 3, 10, 0, 5))).toBe(375);
  });

  it.each([
    // [today as local year, month, day, hour, minute; weekday; first day of the map; last day]
    [[2026, 3, 4, 12, 0], "Wed", "2025-03-02", "2026-03-07"],
    [[2026, 3, 1, 12, 0], "Sun", "2025-03-02", "2026-03-07"],
    [[2026, 3, 7, 23, 59], "Sat", "2025-03-02", "2026-03-07"],
    // Weeks that hold New York's spring (2026-03-08) and autumn (2025-11-02) changes.
    [[2026, 3, 8, 3, 30], "Sun", "2025-03-09", "2026-03-14"],
    [[2026, 3, 12, 12, 0], "Thu", "2025-03-09", "2026-03-14"],
    [[2025, 11, 2, 0, 30], "Sun", "2024-11-03", "2025-11-08"],
    [[2025, 11, 5, 23, 30], "Wed", "2024-11-03", "2025-11-08"],
    [[2026, 1, 1, 0, 0], "Thu", "2024-12-29", "2026-01-03"],
  ] as const)("heat map for %j (%s) runs %s to %s, Sundays on top", ([y, m, d, h, min], _weekday, first, last) => {
    const today = local(y, m, d, h, min);
    const days = heatMapDays({}, today);
    expect(days).toHaveLength(371);
    expect(heatMapStart(today).getDay()).toBe(0);
    expect([days[0].key, days[370].key]).toEqual([first, last]);
    const keys = days.map((d) => d.key);
    expect(new Set(keys).size).toBe(371);
    days.forEach((d, i) => expect(d.date.getDay()).toBe(i % 7));
  });

  it("last seven days end today, oldest first, with values or 0", () => {
    const days = lastSevenDays({ "2026-03-02": 40, "2026-03-08": 700, "2026-03-09": 9 }, local(2026, 3, 8, 0, 1));
    expect(days.map((d) => [d.key, d.words])).toEqual([
      ["2026-03-02", 40],
      ["2026-03-03", 0],
      ["2026-03-04", 0],
      ["2026-03-05", 0],
      ["2026-03-06", 0],
      ["2026-03-07", 0],
      ["2026-03-08", 700],
    ]);
  });
});

it("a key by local date: Shanghai near midnight UTC is already the next day", () => {
  const previous = process.env.TZ;
  process.env.TZ = "Asia/Shanghai";
  try {
    const today = new Date("2026-03-04T16:30:00Z"); // 00:30 on Thursday 5 March in Shanghai
    expect(lastSevenDays({}, today).at(-1)!.key).toBe("2026-03-05");
    expect(heatMapDays({}, today)[0].key).toBe("2025-03-02");
  } finally {
    if (previous === undefined) delete process.env.TZ;
    else process.env.TZ = previous;
  }
});

describe("levels, progress and bars", () => {
  it.each([
    [0, 0],
    [-5, 0],
    [1, 1],
    [1000, 1],
    [1001, 2],
    [3000, 2],
    [3001, 3],
  ])("%i words is level %i", (words, level) => {
    expect(heatLevel(words)).toBe(level);
  });

  it.each([
    [0, 2000, 0],
    [1000, 2000, 50],
    [1999, 2000, 100],
    [2500, 2000, 100],
    [1989, 2000, 99],
    [1, 200, 1], // 0.5 rounds up
  ])("%i words of %i is %i%%", (words, goal, percent) => {
    expect(progressPercent(words, goal)).toBe(percent);
  });

  it("bars: scale 1000 when all are 0, every bar a stub of 8", () => {
    const days = Array.from({ length: 7 }, (_, i) => ({ key: String(i), date: new Date(0), words: 0 }));
    expect(barScale(days)).toBe(1000);
    expect(days.map((d) => barHeight(d.words, barScale(days)))).toEqual([8, 8, 8, 8, 8, 8, 8]);
  });

  it.each([
    [[100, 0, 400, 800], 800, [10, 8, 40, 80]],
    [[5, 1000], 1000, [8, 80]],
    [[3, 160], 160, [8, 80]],
    [[1, 32], 32, [8, 80]], // 2.5 rounds up to 3, then the stub of 8
  ])("bars of %j on scale %i", (values, scale, heights) => {
    const days = values.map((words, i) => ({ key: String(i), date: new Date(0), words }));
    expect(barScale(days)).toBe(scale);
    expect(values.map((v) => barHeight(v, scale))).toEqual(heights);
  });
});

describe("totals", () => {
  it("history adds every numeric value", () => {
    expect(historyTotal({ a: 100, b: 2500, c: 0, d: "7", e: null })).toBe(2600);
  });

  it("the book counts chapters and units that exist, not notes, volumes or orphan documents", () => {
    const item = (id: string, type: BinderItem["type"]) => ({ id, type }) as BinderItem;
    const doc = (binderItemId: string, content: string) => ({ id: "d-" + binderItemId, binderItemId, content }) as DocumentRecord;
    const project = {
      binder: [item("c", "chapter"), item("u", "scene"), item("n", "note"), item("v", "volume")],
      documents: [doc("c", "一二三"), doc("u", "四五"), doc("n", "笔记"), doc("v", "卷"), doc("gone", "已删除的")],
    };
    expect(bookTotal(project, (d) => d.content.length)).toBe(5);
  });
});

describe("the goal", () => {
  it.each([
    [null, 2000],
    ["", 2000],
    ["abc", 2000],
    ["3000", 3000],
    ["2500字", 2500],
    ["100", 100],
    ["0", 2000],
    ["99", 2000],
    ["-500", 2000],
  ])("stored %j reads as %i", (stored, goal) => {
    expect(readGoal(stored)).toBe(goal);
  });

  it.each([
    ["", null],
    ["3", null],
    ["30", null],
    ["99", null],
    ["100", 100],
    ["300", 300],
    ["3000", 3000],
    ["-500", null],
    ["x", null],
  ])("typed %j gives %j", (text, goal) => {
    expect(typedGoal(text)).toBe(goal);
  });
});
