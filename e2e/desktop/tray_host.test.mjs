// The tray host going away: with no StatusNotifier watcher on the bus the
// tray icon docks into an X system tray. A host that dies while it embeds
// the icon, one killed after the icon docked, and none at all never end the
// program, and the icon docks again when a host appears.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { setTimeout as sleep } from "node:timers/promises";
import { waitFor } from "./webdriver.mjs";
import { freshHome, startProgram } from "./workspace.mjs";

const here = dirname(fileURLToPath(import.meta.url));

function running(pid) {
  try {
    return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, "utf8"));
  } catch {
    return false;
  }
}

let hostTool;
function startHost(mode) {
  if (!hostTool) {
    hostTool = join(mkdtempSync(join(tmpdir(), "tray-host-")), "tray-host");
    execFileSync("cc", ["-o", hostTool, join(here, "tray-host.c"), "-lX11"]);
  }
  const child = spawn(hostTool, [mode], { stdio: ["ignore", "pipe", "inherit"] });
  let output = "";
  child.stdout.on("data", (d) => (output += d));
  const ended = new Promise((resolve) => child.on("exit", resolve));
  return { child, output: () => output, ended };
}

// The program answers: its page runs and a command crosses the bridge.
async function answers(driver, pid) {
  assert.ok(running(pid), "the program still runs");
  assert.equal(await driver.run(() => 6 * 7), 42);
  const root = await driver.runAsync(() => window.__QUILLORA__.invoke("get_default_projects_root", {}));
  assert.equal(typeof root, "string", `a command answers: ${JSON.stringify(root)}`);
}

test("a tray host that dies while docking, or after, never ends the program", { timeout: 180000 }, async () => {
  const { home, env } = freshHome();
  const driver = await startProgram(env);
  const hosts = [];
  try {
    const pid = driver.programPid();
    // No host at all yet: the program runs without one.
    await sleep(2000);
    await answers(driver, pid);

    const crashing = startHost("die-mid-dock");
    hosts.push(crashing);
    await waitFor(() => crashing.output().includes("dying while docking"), { what: "the icon to ask the host to dock", timeout: 30000 });
    await crashing.ended;
    // Whatever the vanished host leaves the program to trip over comes now.
    await sleep(3000);
    await answers(driver, pid);

    // The icon comes back when a host appears, and the host is killed after
    // it docked.
    const steady = startHost("dock");
    hosts.push(steady);
    await waitFor(() => steady.output().includes("docked"), { what: "the icon to dock again", timeout: 30000 });
    await sleep(1000);
    steady.child.kill("SIGKILL");
    await steady.ended;
    await sleep(3000);
    await answers(driver, pid);

    const again = startHost("dock");
    hosts.push(again);
    await waitFor(() => again.output().includes("docked"), { what: "the icon to dock in a restarted host", timeout: 30000 });
    await answers(driver, pid);
  } finally {
    for (const host of hosts) host.child.kill("SIGKILL");
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
  }
});
