import { describe, expect, it } from "vitest";
import type { Snapshot } from "../../model/records";
import { CURRENT, DROPPED_NOTE, historySide } from "./historySides";

const snap: Snapshot = { id: "s1", documentId: "d", title: "初稿", content: "<p>他走了。</p>", note: "", createdAt: "2026-01-01T00:00:00.000Z" };
const current = { content: "<p>他跑了很远。</p>", updatedAt: "" };

describe("historySide", () => {
  it.each<[string, string, typeof current | null, Partial<ReturnType<typeof historySide>>]>([
    ["the current text", CURRENT, current, { title: "当前正文", content: current.content, note: "正在编辑的最新状态", words: 5 }],
    ["the current text without a document", CURRENT, null, { title: "当前正文", content: "", time: "未知时间", words: 0 }],
    ["a snapshot, without a note", "s1", current, { title: "初稿", content: snap.content, note: "无备注", words: 3, snapshot: snap }],
    // A snapshot dropped by the cap meanwhile: nothing to show and nothing to restore.
    ["an id that names nothing", "gone", current, { title: "无内容", content: "", words: 0, snapshot: null, note: DROPPED_NOTE }],
    ["no choice yet", "", current, { title: "无内容", content: "", words: 0, snapshot: null, note: "" }],
  ])("%s", (_name, choice, doc, expected) => {
    expect(historySide(choice, doc, [snap])).toMatchObject(expected);
  });
});
