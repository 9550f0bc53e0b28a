import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  addDiagnosticEntry,
  buildDiagnosticsReport,
  CAPTURE_STARTED_TEXT,
  clearDiagnosticEntries,
  getDiagnosticEntries,
  installDiagnosticsCapture,
  MAX_TEXT,
  resetDiagnosticsForTests,
  stackPreview,
  subscribeDiagnostics,
  type DiagnosticsEntry,
} from "./diagnosticsLog";

/** A window stand-in whose console only counts what reaches it. */
function fakeWindow() {
  const reached = { error: [] as unknown[][], warn: [] as unknown[][] };
  const handlers: Record<string, (e: unknown) => void> = {};
  const win = {
    onerror: null as unknown,
    console: {
      error: (...args: unknown[]) => reached.error.push(args),
      warn: (...args: unknown[]) => reached.warn.push(args),
    },
    addEventListener: (name: string, handler: (e: unknown) => void) => {
      handlers[name] = handler;
    },
  };
  return { win, reached, handlers, install: () => installDiagnosticsCapture(win as unknown as Window, win.console) };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const shape = (e: DiagnosticsEntry) => ({ type: e.type, message: e.message, stack: e.stack });

beforeEach(resetDiagnosticsForTests);
afterEach(resetDiagnosticsForTests);

describe("capture", () => {
  it("is installed once: a second install neither wraps the console again nor adds a second start entry", () => {
    const { win, reached, install } = fakeWindow();
    install();
    install();
    win.console.error("boom");
    expect(reached.error).toEqual([["boom"]]);
    expect(getDiagnosticEntries().map(shape)).toEqual([
      { type: "info", message: CAPTURE_STARTED_TEXT, stack: undefined },
      { type: "error", message: "boom", stack: undefined },
    ]);
  });

  it("keeps the last 200 of 250 console errors, the start entry gone", () => {
    const { win, install } = fakeWindow();
    install();
    for (let i = 1; i <= 250; i++) win.console.error("e" + i);
    const list = getDiagnosticEntries();
    expect(list).toHaveLength(200);
    expect(list[0].message).toBe("e51");
    expect(list[199].message).toBe("e250");
    expect(list.some((e) => e.message === CAPTURE_STARTED_TEXT)).toBe(false);
    // sequence numbers stay unique and increasing for row keys
    expect(list.every((e, i) => i === 0 || e.seq > list[i - 1].seq)).toBe(true);
  });

  it.each([
    {
      name: "text and error: joined by a blank, with the error's stack",
      call: (c: Console) => c.error("保存失败：", Object.assign(new Error("disk full"), { stack: "STACK-1" })),
      expected: { type: "error", message: "保存失败： disk full", stack: "STACK-1" },
    },
    {
      name: "warning with an error: its message, no stack",
      call: (c: Console) => c.warn(Object.assign(new Error("slow"), { stack: "S" })),
      expected: { type: "warn", message: "slow", stack: undefined },
    },
    {
      name: "objects as JSON, numbers and null as text",
      call: (c: Console) => c.error({ a: 1 }, 2, null, undefined),
      expected: { type: "error", message: '{"a":1} 2 null undefined', stack: undefined },
    },
    {
      name: "an object that refers to itself: its plain text form",
      call: (c: Console) => {
        const loop: Record<string, unknown> = {};
        loop.self = loop;
        c.error("x", loop);
      },
      expected: { type: "error", message: "x [object Object]", stack: undefined },
    },
  ])("console: $name", ({ call, expected }) => {
    const { win, reached, install } = fakeWindow();
    install();
    call(win.console as unknown as Console);
    expect(shape(getDiagnosticEntries()[1])).toEqual(expected);
    expect(reached.error.length + reached.warn.length).toBe(1);
  });

  // A huge argument is cut before the texts are joined; what is kept must be
  // what cutting the whole joined text would keep, wherever the huge one sits.
  const whole = (args: string[]) => {
    const joined = args.join(" ");
    return joined.length > MAX_TEXT ? joined.slice(0, MAX_TEXT) + "…" : joined;
  };
  it.each([
    { name: "a short text, then a huge one", args: ["保存失败：", "章".repeat(2_000_000)] },
    { name: "a huge text, then a short one", args: ["章".repeat(2_000_000), "尾"] },
    { name: "one just past the limit", args: ["a".repeat(MAX_TEXT + 1)] },
    { name: "two that are over the limit only together", args: ["a".repeat(MAX_TEXT - 2), "bb"] },
    { name: "two exactly at the limit together", args: ["a".repeat(MAX_TEXT - 3), "bb"] },
  ])("console: $name is kept as the cut joined text", ({ args }) => {
    const { win, install } = fakeWindow();
    install();
    win.console.error(...args);
    expect(getDiagnosticEntries()[1].message).toBe(whole(args));
  });

  it("records uncaught errors and rejections and hands errors on to the handler before it", () => {
    const { win, handlers } = fakeWindow();
    const seen: unknown[] = [];
    win.onerror = (...args: unknown[]) => {
      seen.push(args[0]);
      return true;
    };
    installDiagnosticsCapture(win as unknown as Window, win.console);
    const onerror = win.onerror as (...a: unknown[]) => unknown;
    const error = Object.assign(new Error("bad"), { stack: "ST" });
    expect(onerror("bad", "app://main/x.js", 3, 9, error)).toBe(true);
    expect(seen).toEqual(["bad"]);
    handlers.unhandledrejection({ reason: Object.assign(new Error("nope"), { stack: "RS" }) });
    handlers.unhandledrejection({ reason: 42 });
    expect(getDiagnosticEntries().slice(1).map(shape)).toEqual([
      { type: "error", message: "[Runtime Error] bad at app://main/x.js:3:9", stack: "ST" },
      { type: "error", message: "[Unhandled Rejection] nope", stack: "RS" },
      { type: "error", message: "[Unhandled Rejection] 42", stack: undefined },
    ]);
  });

  it("returns false from the error handler when none was there before", () => {
    const { win, install } = fakeWindow();
    install();
    expect((win.onerror as (...a: unknown[]) => unknown)("m", "s", 1, 1, undefined)).toBe(false);
  });
});

describe("log", () => {
  it("cuts each message and stack before keeping it", () => {
    addDiagnosticEntry("error", "m".repeat(3_000_000), "s".repeat(50_000));
    const [entry] = getDiagnosticEntries();
    expect(entry.message.length).toBeLessThanOrEqual(MAX_TEXT + 1);
    expect(entry.stack!.length).toBeLessThanOrEqual(MAX_TEXT + 1);
  });

  it("stamps each entry with the local time of day on a 24-hour clock, whatever the locale", () => {
    const zone = process.env.TZ;
    process.env.TZ = "Asia/Shanghai"; // UTC+8
    try {
      for (const at of ["2026-03-05T01:02:03Z", "2026-12-31T23:59:59Z", "2026-12-31T19:40:17Z"]) {
        vi.useFakeTimers({ now: new Date(at), toFake: ["Date"] });
        try {
          addDiagnosticEntry("info", at);
        } finally {
          vi.useRealTimers();
        }
      }
    } finally {
      if (zone === undefined) delete process.env.TZ;
      else process.env.TZ = zone;
    }
    expect(getDiagnosticEntries().map((e) => e.timestamp)).toEqual(["09:02:03", "07:59:59", "03:40:17"]);
  });

  it("notifies each listener once per burst, after the caller returned, past a throwing listener", async () => {
    let calls = 0;
    let seenDuringAdd = -1;
    subscribeDiagnostics(() => {
      throw new Error("listener fault");
    });
    const stop = subscribeDiagnostics(() => {
      calls += 1;
    });
    for (let i = 0; i < 500; i++) addDiagnosticEntry("warn", "w");
    seenDuringAdd = calls;
    await settle();
    expect([seenDuringAdd, calls]).toEqual([0, 1]);
    stop();
    addDiagnosticEntry("info", "later");
    await settle();
    expect(calls).toBe(1);
  });

  it("clearing leaves exactly the one cleared entry", () => {
    addDiagnosticEntry("error", "a");
    addDiagnosticEntry("warn", "b");
    clearDiagnosticEntries();
    expect(getDiagnosticEntries().map(shape)).toEqual([{ type: "info", message: "诊断日志已被作者清空。", stack: undefined }]);
  });

  it.each([
    { stack: "x".repeat(1000), shown: "x".repeat(300) + "..." },
    { stack: "short", shown: "short..." },
  ])("a stack row shows its first 300 characters and ...", ({ stack, shown }) => {
    expect(stackPreview(stack)).toBe(shown);
  });
});

describe("report", () => {
  const entry = (seq: number, type: DiagnosticsEntry["type"], message: string, stack?: string): DiagnosticsEntry => ({
    seq,
    timestamp: "10:00:0" + seq,
    type,
    message,
    ...(stack ? { stack } : {}),
  });
  const now = new Date(Date.UTC(2026, 11, 17, 6, 5, 4, 321));

  it("has its head, the environment, one numbered block per entry and the closing line", () => {
    const text = buildDiagnosticsReport(
      "雾港",
      [entry(1, "info", "start"), entry(2, "error", "boom", "at a\nat b"), entry(3, "warn", "slow")],
      now,
      "UA/1",
    );
    const lines = text.split("\n");
    expect(text.endsWith("\n")).toBe(true);
    expect(lines.slice(0, 12)).toEqual([
      "=".repeat(50),
      " ".repeat(11) + "Quillora (v" + lines[1].match(/\(v(.*)\)/)![1] + ") 诊断遥测报告" + " ".repeat(7),
      "=".repeat(50),
      "",
      "[设备环境信息]",
      "系统时间: 2026-12-17T06:05:04.321Z",
      "操作系统/内核: UA/1",
      "当前活动项目: 雾港",
      lines[8],
      "",
      "[系统捕获控制台日志 (3条)]",
      "-".repeat(50),
    ]);
    expect(lines[8]).toMatch(/^内核模式: .*React 19.*TipTap 3/);
    expect(lines.slice(12)).toEqual([
      "[#1] [10:00:01] [INFO] start",
      "-".repeat(50),
      "[#2] [10:00:02] [ERROR] boom",
      "调用栈追踪:",
      "at a",
      "at b",
      "-".repeat(50),
      "[#3] [10:00:03] [WARN] slow",
      "-".repeat(50),
      "",
      "报告结束。感谢您提交反馈协助我们优化Quillora！",
      "",
    ]);
  });

  it("names None for an empty project title and counts no entries", () => {
    const text = buildDiagnosticsReport("", [], now, "UA");
    expect(text).toContain("当前活动项目: None\n");
    expect(text).toContain("[系统捕获控制台日志 (0条)]\n" + "-".repeat(50) + "\n\n报告结束");
  });
});
