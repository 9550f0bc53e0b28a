// What the tests read of the program's processes from /proc.
import { readdirSync, readFileSync } from "node:fs";

// The page's web processes: WebKitWebProcess below the program (inside its
// sandbox's own processes).
export function webProcessesOf(pid) {
  const parent = new Map();
  const names = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      parent.set(Number(entry), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
      names.set(Number(entry), readFileSync(`/proc/${entry}/cmdline`, "utf8"));
    } catch {
      // ended meanwhile
    }
  }
  const below = (p) => {
    for (let up = parent.get(p); up; up = parent.get(up)) if (up === pid) return true;
    return false;
  };
  return [...names].filter(([p, cmd]) => cmd.includes("WebKitWebProcess") && below(p)).map(([p]) => p);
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
