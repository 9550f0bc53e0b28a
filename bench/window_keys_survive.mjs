// How often the last words typed are lost, per way the program ends: 20
// tries of each row of the desktop test's table (real X keys into the real
// window; see e2e/desktop/keys_survive.mjs). "told" counts tries where the
// words were not on disk but the page, reloaded after its web process
// died, named the chapter to check.
//
//   e2e/with-desktop node bench/window_keys_survive.mjs BUILD_DIR
import { resolve, join } from "node:path";

const build = resolve(process.argv[2] ?? "build");
process.env.QUILLORA_BIN ??= join(build, "quillora");
const TRIES = Number(process.env.KEYS_SURVIVE_TRIES ?? 20);
const { ROWS, runRow } = await import("../e2e/desktop/keys_survive.mjs");

for (const row of ROWS) {
  const started = Date.now();
  const counts = await runRow(row, TRIES);
  const tries = counts.kept + counts.told + counts.lost;
  console.log(
    `${row.name}: lost ${counts.lost}/${tries}` + (counts.told ? `, told ${counts.told}/${tries}` : "") +
      ` (${Math.round((Date.now() - started) / 1000)} s)`,
  );
}
