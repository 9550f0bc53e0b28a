import { afterEach, describe, expect, it, vi } from "vitest";
import { newId, nowIso } from "./records";

describe("time stamps and ids", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("nowIso is UTC with milliseconds", () => {
    expect(nowIso()).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
  });

  it("newId is a version 4 UUID when the platform has one", () => {
    expect(newId()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it("newId falls back to time and random digits, still unique", () => {
    vi.stubGlobal("crypto", undefined);
    const ids = Array.from({ length: 1000 }, newId);
    expect(ids[0]).toMatch(/^\d{13}-[0-9a-f]+$/);
    expect(new Set(ids).size).toBe(ids.length);
  });
});
