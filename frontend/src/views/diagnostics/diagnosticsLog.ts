// The page's diagnostics log: the last errors, warnings and notes the script
// produced, kept in memory only, for the settings dialog and the exported
// report. Nothing here is ever sent anywhere.
import { formatLocalTime } from "../../model/localTime";
import { CURRENT_VERSION } from "../updates/version";

export type DiagnosticsType = "error" | "warn" | "info";

export interface DiagnosticsEntry {
  /** Increasing for the life of the page; rows are keyed by it. */
  seq: number;
  timestamp: string;
  type: DiagnosticsType;
  message: string;
  stack?: string;
}

export const MAX_ENTRIES = 200;
/** A logged project can be megabytes; each message and stack is cut to this many characters before it is kept. */
export const MAX_TEXT = 4000;
export const CLEARED_TEXT = "诊断日志已被作者清空。";
export const CAPTURE_STARTED_TEXT = "Quillora本地诊断引擎初始化成功，开始捕获内测数据...";

let entries: DiagnosticsEntry[] = [];
let nextSeq = 1;
const listeners = new Set<() => void>();
let notifyScheduled = false;

const cut = (text: string) => (text.length > MAX_TEXT ? text.slice(0, MAX_TEXT) + "…" : text);


function notifyListeners() {
  notifyScheduled = false;
  for (const listener of [...listeners]) {
    try {
      listener();
    } catch {
      // a failing listener must not stop the others or the capture
    }
  }
}

/** Listeners run once after a burst of entries, after the adding call has returned. */
function scheduleNotify() {
  if (notifyScheduled) return;
  notifyScheduled = true;
  if (typeof queueMicrotask === "function") queueMicrotask(notifyListeners);
  else setTimeout(notifyListeners, 0);
}

export function addDiagnosticEntry(type: DiagnosticsType, message: string, stack?: string): void {
  const entry: DiagnosticsEntry = {
    seq: nextSeq++,
    timestamp: formatLocalTime(new Date()),
    type,
    message: cut(message),
  };
  if (stack) entry.stack = cut(stack);
  entries.push(entry);
  if (entries.length > MAX_ENTRIES) entries = entries.slice(entries.length - MAX_ENTRIES);
  scheduleNotify();
}

export function getDiagnosticEntries(): DiagnosticsEntry[] {
  return entries.slice();
}

export function clearDiagnosticEntries(): void {
  entries = [];
  addDiagnosticEntry("info", CLEARED_TEXT);
}

export function subscribeDiagnostics(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

function argText(value: unknown): string {
  if (value instanceof Error) return value.message;
  if (value !== null && typeof value === "object") {
    try {
      return JSON.stringify(value);
    } catch {
      return String(value);
    }
  }
  return String(value);
}

/**
 * Console arguments as one text, and the stack of the first error among
 * them. Each argument's text is cut just past what an entry keeps before
 * they are joined, so a logged megabyte text is never copied whole.
 */
export function describeConsoleArgs(args: unknown[]): { message: string; stack?: string } {
  const firstError = args.find((a): a is Error => a instanceof Error);
  const message = args.map((a) => argText(a).slice(0, MAX_TEXT + 1)).join(" ");
  return { message, stack: firstError?.stack };
}

let installed = false;

/** Captures uncaught errors, unhandled rejections and console errors and warnings; a second call does nothing. */
export function installDiagnosticsCapture(
  target: Window = window,
  console: Pick<Console, "error" | "warn"> = globalThis.console,
): void {
  if (installed) return;
  installed = true;

  const previousOnError = target.onerror;
  target.onerror = function (message, source, line, column, error) {
    addDiagnosticEntry(
      "error",
      `[Runtime Error] ${String(message)} at ${source ?? ""}:${line ?? ""}:${column ?? ""}`,
      error instanceof Error ? error.stack : undefined,
    );
    if (typeof previousOnError === "function") return previousOnError.call(target, message, source, line, column, error);
    return false;
  };

  target.addEventListener("unhandledrejection", (event: PromiseRejectionEvent) => {
    const reason: unknown = event.reason;
    const isError = reason instanceof Error;
    addDiagnosticEntry("error", "[Unhandled Rejection] " + (isError ? reason.message : String(reason)), isError ? reason.stack : undefined);
  });

  const originalError = console.error;
  console.error = (...args: unknown[]) => {
    const { message, stack } = describeConsoleArgs(args);
    addDiagnosticEntry("error", message, stack);
    originalError.apply(console, args);
  };
  const originalWarn = console.warn;
  console.warn = (...args: unknown[]) => {
    addDiagnosticEntry("warn", describeConsoleArgs(args).message);
    originalWarn.apply(console, args);
  };

  addDiagnosticEntry("info", CAPTURE_STARTED_TEXT);
}

/** What a log row shows of a stack: its first 300 characters, always followed by "...". */
export function stackPreview(stack: string): string {
  return stack.slice(0, 300) + "...";
}

const RULE = "=".repeat(50);
const DASHES = "-".repeat(50);
export const ENGINE_TEXT = "React 19 + TipTap 3 富文本引擎 (WebKitGTK)";

export function buildDiagnosticsReport(
  projectTitle: string,
  list: DiagnosticsEntry[] = getDiagnosticEntries(),
  now: Date = new Date(),
  userAgent: string = navigator.userAgent,
): string {
  const lines = [
    RULE,
    " ".repeat(11) + "Quillora (v" + CURRENT_VERSION + ") 诊断遥测报告" + " ".repeat(7),
    RULE,
    "",
    "[设备环境信息]",
    "系统时间: " + now.toISOString(),
    "操作系统/内核: " + userAgent,
    "当前活动项目: " + (projectTitle || "None"),
    "内核模式: " + ENGINE_TEXT,
    "",
    "[系统捕获控制台日志 (" + list.length + "条)]",
    DASHES,
  ];
  list.forEach((entry, index) => {
    lines.push(`[#${index + 1}] [${entry.timestamp}] [${entry.type.toUpperCase()}] ${entry.message}`);
    if (entry.stack) lines.push("调用栈追踪:", entry.stack);
    lines.push(DASHES);
  });
  lines.push("", "报告结束。感谢您提交反馈协助我们优化Quillora！");
  return lines.map((line) => line + "\n").join("");
}

/** Forgets everything, capture included; only for tests. */
export function resetDiagnosticsForTests(): void {
  entries = [];
  listeners.clear();
  notifyScheduled = false;
  installed = false;
}
