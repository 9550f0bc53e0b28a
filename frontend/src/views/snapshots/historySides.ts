// What each side of the history browser shows for a choice: the chapter's
// current text (`current`) or one snapshot, by id.
import type { Snapshot } from "../../model/records";
import { localTime, snapshotWords } from "./snapshotWords";
import { wordsOf } from "../../model/documentWords";

export const CURRENT = "current";
/** What a side shows for a choice that names nothing. */
export const MISSING_TITLE = "无内容";
export const DROPPED_NOTE = "这个快照已不在保留的 15 个快照之中，请另选一个版本。";

export interface CurrentText {
  content: string;
  updatedAt: string;
}

export interface HistorySide {
  title: string;
  content: string;
  time: string;
  note: string;
  words: number;
  /** The snapshot this side shows, when it is one that still exists. */
  snapshot: Snapshot | null;
}

export function historySide(
  choice: string,
  current: CurrentText | null,
  snapshots: readonly Snapshot[],
  now: () => string = () => new Date().toISOString(),
): HistorySide {
  if (choice === CURRENT) {
    const content = current?.content ?? "";
    return {
      title: "当前正文",
      content,
      time: current ? localTime(current.updatedAt || now()) : "未知时间",
      note: "正在编辑的最新状态",
      words: wordsOf(content),
      snapshot: null,
    };
  }
  const snapshot = snapshots.find((snap) => snap.id === choice);
  if (!snapshot) {
    const note = choice === "" ? "" : DROPPED_NOTE;
    return { title: MISSING_TITLE, content: "", time: "", note, words: 0, snapshot: null };
  }
  return {
    title: snapshot.title,
    content: snapshot.content,
    time: localTime(snapshot.createdAt),
    note: snapshot.note || "无备注",
    words: snapshotWords(snapshot),
    snapshot,
  };
}
