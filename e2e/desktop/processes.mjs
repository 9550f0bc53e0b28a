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
