// What the tests and benchmarks read of the program's processes from /proc.
import { readdirSync, readFileSync } from "node:fs";

// `pid` and every process below it, now: by pid, its name and its CPU
// ticks so far (user + system, in the kernel's USER_HZ).
export function processTree(pid) {
  const all = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      all.set(Number(entry), {
        parent: Number(fields[1]),
        name: stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")")),
        ticks: Number(fields[11]) + Number(fields[12]),
      });
    } catch {
      // ended meanwhile
    }
  }
  const inTree = (p) => {
    for (let at = p; at; at = all.get(at)?.parent) if (at === pid) return true;
    return false;
  };
  return new Map([...all].filter(([p]) => inTree(p)));
}

// The page's web processes: WebKitWebProcess below the program (inside its
// sandbox's own processes).
export function webProcessesOf(pid) {
  const cmdline = (p) => {
    try {
      return readFileSync(`/proc/${p}/cmdline`, "utf8");
    } catch {
      return ""; // ended meanwhile
    }
  };
  return [...processTree(pid).keys()].filter((p) => p !== pid && cmdline(p).includes("WebKitWebProcess"));
}

// The thread that does the program's project folder work is running or
// waiting for the disk.
export function folderWorkBusy(pid) {
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    try {
      if (readFileSync(`/proc/${pid}/task/${task}/comm`, "utf8").trim() !== "folder-work") continue;
      const stat = readFileSync(`/proc/${pid}/task/${task}/stat`, "utf8");
      return /^[RD]$/.test(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[0]);
    } catch {
      // the thread is gone
    }
  }
  return false;
}

// How many times a second the threads of `pid` and of every process below
// it were switched to over `seconds`: each wake-up counts, however little
// it does, so the figure holds on a busy machine where CPU shares do not. A
// thread that started meanwhile counts from zero; one that ended, not at all.
export async function wakeupsPerSecond(pid, seconds) {
  const before = threadSwitches(pid);
  await new Promise((r) => setTimeout(r, seconds * 1000));
  let woke = 0;
  for (const [thread, switches] of threadSwitches(pid)) woke += switches - (before.get(thread) ?? 0);
  return woke / seconds;
}

function threadSwitches(pid) {
  const switches = new Map();
  for (const p of processTree(pid).keys()) {
    let tasks = [];
    try {
      tasks = readdirSync(`/proc/${p}/task`);
    } catch {
      continue; // ended meanwhile
    }
    for (const task of tasks) {
      try {
        const status = readFileSync(`/proc/${p}/task/${task}/status`, "utf8");
        let count = 0;
        for (const m of status.matchAll(/^(?:non)?voluntary_ctxt_switches:\s+(\d+)$/gm)) count += Number(m[1]);
        switches.set(`${p}/${task}`, count);
      } catch {
        // the thread is gone
      }
    }
  }
  return switches;
}
