// The big book in the real window, at full length: 100 switches between a
// 3-million-character project and a small one through the project selector
// and 200 load/save round trips of the big one, under a WebDriver and again
// without one; then the page's time for each call against the back end's
// own time for the same call (bench/command_time), measured in this run.
//
//   e2e/with-desktop node bench/window_bridge.mjs BUILD_DIR
import { spawnSync } from "node:child_process";
import { rmSync } from "node:fs";
import { join, resolve } from "node:path";

const build = resolve(process.argv[2] ?? "build");
process.env.QUILLORA_BIN ??= join(build, "quillora");
const { freshHome } = await import("../e2e/desktop/workspace.mjs");
const { makeBigBook, SCRIPT_DONE, soakUnderWebDriver, soakWithoutAutomation } = await import("../e2e/desktop/soak.mjs");

const SWITCHES = Number(process.env.SOAK_SWITCHES ?? 100);
const ROUNDS = Number(process.env.SOAK_ROUNDS ?? 200);
const BACK_END_ROUNDS = 10;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const ms = (v) => `${v.toFixed(0)} ms`;

const book = makeBigBook();
try {
  let home = freshHome();
  const started = Date.now();
  const page = await soakUnderWebDriver({ ...book, switches: SWITCHES, rounds: ROUNDS, env: home.env });
  rmSync(home.home, { recursive: true, force: true });
  console.log(
    `under a WebDriver: ${page.switchTimes.length} switches, ${page.trips.length} load/save round trips of ` +
      `${page.trips[0].chars.toLocaleString("en")} characters of project text in ${((Date.now() - started) / 1000).toFixed(0)} s; ` +
      `program ${page.alive ? "still running" : "ENDED"}`,
  );
  console.log(`  switch to or from the big book: median ${ms(median(page.switchTimes))}, slowest ${ms(Math.max(...page.switchTimes))}`);

  home = freshHome();
  const plain = await soakWithoutAutomation({ ...book, switches: SWITCHES, rounds: ROUNDS, env: home.env, timeout: 3 * 60 * 60 * 1000 });
  rmSync(home.home, { recursive: true, force: true });
  const survived = plain.code === SCRIPT_DONE && plain.signal === null;
  console.log(
    `without automation: ${SWITCHES} switches and ${ROUNDS} round trips ${survived ? "ran to the end" : `FAILED (code ${plain.code}, signal ${plain.signal})`}`,
  );

  const timed = spawnSync(join(build, "bench/command_time"), [book.big.dirPath, String(BACK_END_ROUNDS)], { encoding: "utf8" });
  if (timed.status !== 0) throw new Error(`command_time failed: ${timed.stderr}`);
  const backEnd = JSON.parse(timed.stdout);
  for (const call of ["load", "save"]) {
    const inPage = median(page.trips.map((t) => t[call]));
    const own = median(backEnd[call]);
    console.log(
      `${call}_project: page invoke ${ms(inPage)}, back end ${ms(own)} (median of ${BACK_END_ROUNDS}), ratio ${(inPage / own).toFixed(2)} (target <= 1.3)`,
    );
  }
} finally {
  rmSync(book.root, { recursive: true, force: true });
}
process.exit(0);
