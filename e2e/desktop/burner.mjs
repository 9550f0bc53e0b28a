// A busy machine beside the program: one endless shell loop per core, at
// normal priority, as a writer's build or another program would be. Each
// loop is bounded by `timeout` (it ends by itself even if the test process
// is killed) and the whole group is killed when the work is done, whatever
// its outcome, and when this process exits.
import { spawn } from "node:child_process";
import { availableParallelism } from "node:os";

const running = new Set();
process.on("exit", () => {
  for (const group of running) stopGroup(group);
});

function stopGroup(group) {
  try {
    process.kill(-group, "SIGKILL");
  } catch {
    // already gone
  }
  running.delete(group);
}

// Starts the loops in a process group of their own (`timeout` makes it),
// in this process's session, or with `ownSession` in a session of their own
// (the scheduler then shares the cores between the two sessions first, as
// it does for a program started from another terminal). Returns the
// function that stops them.
export function startBurner({ seconds = 120, cores = availableParallelism(), ownSession = false } = {}) {
  const loops = `for i in $(seq ${cores}); do (while :; do :; done) & done; wait`;
  const child = spawn("timeout", ["-s", "KILL", String(seconds), "sh", "-c", loops], { detached: ownSession, stdio: "ignore" });
  child.unref();
  running.add(child.pid);
  return () => stopGroup(child.pid);
}

// Runs `work` with the burner beside it and stops the burner after it.
export async function withBurner(work, options) {
  const stop = startBurner(options);
  try {
    return await work();
  } finally {
    stop();
  }
}
