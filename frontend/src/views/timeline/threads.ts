// The timeline's plot threads: the colours a thread may take and the edits
// of the thread list. Every edit gives a new list; the caller stores it.
import { newId, type TimelineThread } from "../../model/records";

export interface PaletteColour {
  name: string;
  color: string;
}

export const THREAD_PALETTE: readonly PaletteColour[] = [
  { name: "孔雀绿", color: "#1d6b6a" },
  { name: "玫瑰红", color: "#8f3151" },
  { name: "琥珀金", color: "#b7791f" },
  { name: "皇家蓝", color: "#2b5a9e" },
  { name: "紫罗兰", color: "#6c429c" },
  { name: "森林绿", color: "#276e43" },
  { name: "珊瑚橙", color: "#c2512d" },
];

/**
 * The list with one thread appended. Its name and colour follow the count of
 * threads, so after a deletion a name may repeat; ids never do.
 */
export function addThread(threads: readonly TimelineThread[], makeId: () => string = newId): TimelineThread[] {
  const n = threads.length;
  const thread = { id: makeId(), name: `故事线 ${n + 1}`, color: THREAD_PALETTE[n % THREAD_PALETTE.length].color };
  return [...threads, thread];
}

/** The list with the thread renamed to the trimmed name, or null when that name is blank. */
export function renameThread(threads: readonly TimelineThread[], id: string, name: string): TimelineThread[] | null {
  const trimmed = name.trim();
  if (!trimmed) return null;
  return threads.map((t) => (t.id === id ? { ...t, name: trimmed } : t));
}

export function recolourThread(threads: readonly TimelineThread[], id: string, color: string): TimelineThread[] {
  return threads.map((t) => (t.id === id ? { ...t, color } : t));
}

export function removeThread(threads: readonly TimelineThread[], id: string): TimelineThread[] {
  return threads.filter((t) => t.id !== id);
}
