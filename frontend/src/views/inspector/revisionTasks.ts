// A chapter's revision tasks: the five every chapter starts with, the stored
// list read back, and the edits of the list.

export interface RevisionTask {
  id: string;
  category: string;
  text: string;
  completed: boolean;
}

export const TASK_CATEGORIES = ["结构", "人物", "语言", "节奏", "设定", "自定义"] as const;
export const DEFAULT_CATEGORY = "语言";

export function defaultTasks(): RevisionTask[] {
  return [
    { id: "struct-1", category: "结构", text: "核查场景起承转合结构是否饱满", completed: false },
    { id: "char-1", category: "人物", text: "POV 视角人设动机是否连贯充足", completed: false },
    { id: "lang-1", category: "语言", text: "行文词藻是否精美、有文学张力", completed: false },
    { id: "pace-1", category: "节奏", text: "冲突节奏是否紧凑、钩子足够强烈", completed: false },
    { id: "lore-1", category: "设定", text: "设定拼写核查（防呆）", completed: false },
  ];
}

/** The stored list; the defaults when nothing is stored or it does not parse as a list. */
export function readTasks(raw: string | null): RevisionTask[] {
  if (raw === null) return defaultTasks();
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return defaultTasks();
  }
  if (!Array.isArray(parsed)) return defaultTasks();
  return parsed
    .filter((entry): entry is Record<string, unknown> => entry !== null && typeof entry === "object" && !Array.isArray(entry))
    .map((entry) => ({
      id: String(entry.id ?? ""),
      category: String(entry.category ?? ""),
      text: String(entry.text ?? ""),
      completed: entry.completed === true,
    }));
}

/** The list with a new task, or the same list when the text is blank. */
export function addTask(tasks: readonly RevisionTask[], category: string, text: string, now = Date.now()): RevisionTask[] {
  const trimmed = text.trim();
  if (!trimmed) return [...tasks];
  return [...tasks, { id: "custom-" + now, category, text: trimmed, completed: false }];
}

export function toggleTask(tasks: readonly RevisionTask[], id: string): RevisionTask[] {
  return tasks.map((task) => (task.id === id ? { ...task, completed: !task.completed } : task));
}

export function removeTask(tasks: readonly RevisionTask[], id: string): RevisionTask[] {
  return tasks.filter((task) => task.id !== id);
}
