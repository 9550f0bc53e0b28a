// How often the last words typed are lost, per way the program ends: 20
// tries of each row of the desktop test's table (real X keys into the real
// window; see e2e/desktop/keys_survive.mjs). "told" counts tries where the
// words were not on disk but the page, reloaded after its web process
// died, named the chapter to check. Each row's load average (1 min) is
// printed as it was when the row began and ended.
//
//   e2e/with-desktop node bench/window_keys_survive.mjs BUILD_DIR
//
// KEYS_SURVIVE_TRIES sets the tries (20); KEYS_SURVIVE_ROWS picks rows by
// their key letters (e.g. "kt"); KEYS_SURVIVE_BURNER=1 keeps every core
// busy from just before the keys of each try until its outcome is known
// (=own: the burner in a session of its own, as if started elsewhere).
import { loadavg } from "node:os";
import { resolve, join } from "node:path";

const build = resolve(process.argv[2] ?? "build");
process.env.QUILLORA_BIN ??= join(build, "quillora");
const TRIES = Number(process.env.KEYS_SURVIVE_TRIES ?? 20);
const ONLY = process.env.KEYS_SURVIVE_ROWS ?? "";
const burnerMode = process.env.KEYS_SURVIVE_BURNER ?? "";
const burner = burnerMode ? { ownSession: burnerMode === "own" } : null;
const { ROWS, runRow } = await import("../e2e/desktop/keys_survive.mjs");

for (const row of ROWS) {
  if (ONLY && !ONLY.includes(row.key)) continue;
  const started = Date.now();
  const loadBefore = loadavg()[0].toFixed(1);
  const counts = await runRow(row, TRIES, { burner });
  const tries = counts.kept + counts.told + counts.lost;
  console.log(
    `${row.name}${burner ? `, every core busy (${burnerMode === "own" ? "burner in its own session" : "burner in the program's session"})` : ""}: lost ${counts.lost}/${tries}` + (counts.told ? `, told ${counts.told}/${tries}` : "") +
      ` (${Math.round((Date.now() - started) / 1000)} s, load ${loadBefore} -> ${loadavg()[0].toFixed(1)})`,
  );
}
