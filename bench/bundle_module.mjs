// Bundles one of the page's modules into a script for a blank page, so a
// benchmark can time the module alone, without the workspace around it.
import { readFileSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { REPO } from "../e2e/browser/harness.mjs";

/** The module at `entry` (relative to frontend/src) as an IIFE that sets `window[name]`. */
export async function bundleModule(entry, name) {
  const dir = path.join(os.tmpdir(), `quillora-bench-bundle-${process.pid}-${name}`);
  const { build } = await import(path.join(REPO, "frontend/node_modules/vite/dist/node/index.js"));
  await build({
    configFile: false,
    logLevel: "silent",
    root: path.join(REPO, "frontend"),
    build: {
      outDir: dir,
      emptyOutDir: true,
      minify: true,
      lib: { entry: path.join(REPO, "frontend/src", entry), formats: ["iife"], name, fileName: () => "module.js" },
    },
  });
  const code = readFileSync(path.join(dir, "module.js"), "utf8");
  rmSync(dir, { recursive: true, force: true });
  return code;
}
