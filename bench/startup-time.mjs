// Start-up time of the real program: from the process's start to the
// page's first paint, median of 10 runs.
//
//   e2e/with-desktop node bench/startup-time.mjs build/quillora [runs]
//
// WebKitWebDriver starts the program (with its automation flag); the
// process start comes from /proc, the first paint from the page's paint
// timing (time origin + first-contentful-paint, or first-paint).
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { Driver } from "../e2e/desktop/webdriver.mjs";

const binary = resolve(process.argv[2] ?? "build/quillora");
const runs = Number(process.argv[3] ?? 10);

const ticksPerSecond = 100; // USER_HZ on Linux
const bootSeconds = Number(readFileSync("/proc/stat", "utf8").match(/^btime (\d+)$/m)[1]);

// The process's start in Unix milliseconds (10 ms resolution).
function processStartMs(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  const startTicks = Number(fields[19]); // field 22 of the whole line
  return (bootSeconds + startTicks / ticksPerSecond) * 1000;
}

const samples = [];
for (let i = 0; i < runs; i++) {
  const driver = await Driver.start();
  try {
    await driver.newSession(binary);
    const pid = driver.programPid();
    const started = processStartMs(pid);
    const painted = await driver.runAsync(
      () =>
        new Promise((done) => {
          const look = () => {
            const paints = performance.getEntriesByType("paint");
            const entry = paints.find((p) => p.name === "first-contentful-paint") ?? paints[0];
            if (entry) done(performance.timeOrigin + entry.startTime);
            else setTimeout(look, 10);
          };
          look();
        }),
    );
    samples.push(painted - started);
  } finally {
    await driver.stop();
    await new Promise((r) => setTimeout(r, 500)); // let the program end before the next run
  }
}
samples.sort((a, b) => a - b);
const median = runs % 2 ? samples[(runs - 1) / 2] : (samples[runs / 2 - 1] + samples[runs / 2]) / 2;
console.log(`runs: ${samples.map((s) => s.toFixed(0)).join(" ")} ms`);
console.log(`start-up to first paint, median of ${runs}: ${median.toFixed(0)} ms`);
