import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { backupTimeText } from "./backupTime";
import { formatLocalDateTime, formatLocalTime } from "./localTime";

// The writer of these cases is in Shanghai (UTC+8), whatever the machine's zone.
let zone: string | undefined;
beforeAll(() => {
  zone = process.env.TZ;
  process.env.TZ = "Asia/Shanghai";
});
afterAll(() => {
  if (zone === undefined) delete process.env.TZ;
  else process.env.TZ = zone;
});

describe("formatLocalDateTime", () => {
  it.each([
    ["the evening in UTC is the next morning here", "2026-12-17T20:15:25Z", "2026-12-18 04:15:25"],
    ["midnight is 00, not 12 AM", "2026-03-05T16:02:03Z", "2026-03-06 00:02:03"],
    ["noon is 12, not 12 PM", "2026-03-05T04:30:00.999Z", "2026-03-05 12:30:00"],
    ["an afternoon hour is 24-hour", "2026-03-05T07:05:09Z", "2026-03-05 15:05:09"],
  ])("%s", (_, iso, shown) => {
    expect(formatLocalDateTime(new Date(iso))).toBe(shown);
  });

  it("writes nothing for a date that is not one", () => {
    expect(formatLocalDateTime(new Date("not a date"))).toBe("");
  });

  it("gives the time of day alone", () => {
    expect(formatLocalTime(new Date("2026-03-05T19:40:17Z"))).toBe("03:40:17");
  });
});

describe("backupTimeText", () => {
  it.each([
    ["a rolling backup, on the writer's clock", "backup_auto_20261217_201525", "auto", "2026-12-17 20:15:25 UTC", "2026-12-18 04:15:25"],
    ["a daily backup, the day its folder names", "backup_daily_20261217", "daily", "2026-12-17 UTC", "2026-12-17"],
    ["a rolling name without a time", "backup_auto_manual", "auto", "backup_auto_manual", "backup_auto_manual"],
    ["a rolling name whose digits name no time", "backup_auto_20261399_251525", "auto", "2026-13-99 25:15:25 UTC", "2026-13-99 25:15:25 UTC"],
    ["a daily name with a Chinese character", "backup_daily_2026年12月", "daily", "backup_daily_2026年12月", "backup_daily_2026年12月"],
  ] as const)("%s", (_, name, type, time, shown) => {
    expect(backupTimeText({ name, type, time })).toBe(shown);
  });
});
