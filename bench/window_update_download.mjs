// A 50 MB update package downloading in the real window from the local
// update service: the window's frame times (requestAnimationFrame in the
// page, idle and while downloading), the round trip of a bridge call that
// the program's main thread answers, and the gaps between the progress
// events that reach the page, with
// the service pacing the package at 10 MB/s and again unpaced. The package's
// signature does not match, so the program refuses it at the end and
// nothing is installed. A third run takes the blur off the dialog's
// backdrop, which software rendering under Xvfb paints slowly.
//
//   e2e/with-desktop node bench/window_update_download.mjs BUILD_DIR
import { randomBytes } from "node:crypto";
import { rmSync } from "node:fs";
import { join, resolve } from "node:path";

const build = resolve(process.argv[2] ?? "build");
process.env.QUILLORA_BIN ??= join(build, "quillora");
const { freshHome } = await import("../e2e/desktop/workspace.mjs");
const service = await import("../e2e/desktop/update_service.mjs");

const SIZE = 50 * 1024 * 1024;
const name = `quillora-${service.NEXT_VERSION}`;
const comment = `timestamp:1765000000\tfile:${name}\tversion:${service.NEXT_VERSION}`;
const bytes = randomBytes(SIZE);
const key = new service.MinisignKey();
const pkg = { name, version: service.NEXT_VERSION, bytes, signature: key.sign(randomBytes(16), comment) };

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
};
const ms = (v) => `${v.toFixed(1)} ms`;

const runs = [
  ["paced at 10 MB/s", 10 * 1024 * 1024, false],
  ["unpaced", 1024 * 1024 * 1024, false],
  ["paced at 10 MB/s, backdrop without blur", 10 * 1024 * 1024, true],
];
for (const [label, bytesPerSecond, plainOverlay] of runs) {
  const local = await service.startUpdateService({ pkg, bytesPerSecond, offer: () => service.requiredOffer(local.url, name) });
  const installed = service.installedCopy();
  const { home, env } = freshHome();
  try {
    const run = await service.runInstalled({
      exe: installed.exe,
      pageScript: service.PAGE_SCRIPT,
      serviceUrl: local.url,
      key,
      env,
      timeout: 600000,
      plainOverlay,
    });
    const result = service.reports(run.output).at(-1);
    if (run.code !== service.SCRIPT_DONE || result?.step !== "refused") throw new Error(`the run failed: ${run.output.slice(-3000)}`);
    const { idleFrames, frames, pings, events } = result;
    const started = events.find((e) => e.event === "Started").at;
    const finished = events.find((e) => e.event === "Finished").at;
    const gaps = events.slice(1).map((e, i) => e.at - events[i].at).filter((_, i) => events[i + 1].at <= finished);
    console.log(`  ${label}: 50 MB in ${ms(finished - started)}, ${events.filter((e) => e.event === "Progress").length} progress events`);
    console.log(`    longest gap between progress events ${ms(Math.max(...gaps))}, median ${ms(percentile(gaps, 50))}`);
    const frameLine = (what, values) =>
      values.length
        ? `    ${what}: ${values.length} frames, median ${ms(percentile(values, 50))}, ` +
          `95th percentile ${ms(percentile(values, 95))}, slowest ${ms(Math.max(...values))}`
        : `    ${what}: no frame`;
    console.log(frameLine("frames with the dialog idle (2 s)", idleFrames));
    console.log(frameLine("frames while downloading and verifying", frames));
    console.log(
      `    bridge round trips while downloading: ${pings.length}, median ${ms(percentile(pings, 50))}, ` +
        `95th percentile ${ms(percentile(pings, 95))}, slowest ${ms(Math.max(...pings))}`,
    );
    console.log(`    refused at the end: ${result.text}`);
  } finally {
    await local.close();
    rmSync(installed.folder, { recursive: true, force: true });
    rmSync(home, { recursive: true, force: true });
  }
}
