import { describe, expect, it } from "vitest";
import { binderTypeLabel, entityTypeLabel, grouped, statusLabel } from "./labels";

describe("labels", () => {
  it.each([
    ["idea", "灵感"],
    ["todo", "待写"],
    ["draft", "草稿"],
    ["revising", "修订"],
    ["done", "完成"],
    ["archived", undefined],
    ["toString", undefined],
  ])("status %s reads %s", (status, label) => {
    expect(statusLabel(status)).toBe(label);
  });

  it.each([
    ["character", "角色"],
    ["location", "地点"],
    ["organization", "组织"],
    ["term", "术语"],
    ["item", undefined],
  ])("entity type %s reads %s", (type, label) => {
    expect(entityTypeLabel(type)).toBe(label);
  });

  it.each([
    ["volume", "分卷"],
    ["scene", "单元"],
    ["chapter", "章节"],
    ["note", "笔记"],
    ["document", "笔记"],
  ])("binder type %s reads %s", (type, label) => {
    expect(binderTypeLabel(type)).toBe(label);
  });
});

describe("grouped", () => {
  it("writes counts as the Chinese locale does", () => {
    const cases: [number, string][] = [[0, "0"], [999, "999"], [5408, "5,408"], [3_095_631, "3,095,631"], [-1200, "-1,200"]];
    for (const [n, text] of cases) {
      expect(grouped(n)).toBe(text);
      expect(grouped(n)).toBe(n.toLocaleString("zh-CN"));
    }
  });
});
