// The X side of the real window: finding it, its map state and a window
// manager's close request.
import { execFileSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
let closeTool;

// Top-level windows titled `title` with their geometry. Tiny ones (a tray
// icon's embedding window carries the title too) are left out.
export function findWindows(title) {
  const tree = execFileSync("xwininfo", ["-root", "-children"], { encoding: "utf8" });
  const found = [];
  for (const line of tree.split("\n")) {
    const m = line.match(/^\s+(0x[0-9a-f]+) "(.*)": .* (\d+)x(\d+)\+/);
    if (m && m[2] === title && Number(m[3]) > 64) found.push({ id: m[1], width: Number(m[3]), height: Number(m[4]) });
  }
  return found;
}

// "IsViewable", "IsUnMapped" or "IsUnviewable".
export function mapState(id) {
  const info = execFileSync("xwininfo", ["-id", id], { encoding: "utf8" });
  return info.match(/Map State: (\w+)/)[1];
}

export function requestClose(id) {
  if (!closeTool) {
    closeTool = join(mkdtempSync(join(tmpdir(), "wm-close-")), "wm-close");
    execFileSync("cc", ["-o", closeTool, join(here, "wm-close.c"), "-lX11"]);
  }
  execFileSync(closeTool, [id]);
}
