// The X side of the real window: finding it, its map state and a window
// manager's close request.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdirSync, mkdtempSync } from "node:fs";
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

// Where the tests keep the pictures of the screen they take.
export const SHOTS = process.env.QUILLORA_SHOTS ?? join(process.cwd(), "test-output/desktop");

// The screen's picture of window `id`, with whatever is drawn above it
// (dialogs, menus), saved as `name`.png under SHOTS; returns its size.
export function shootWindow(id, name) {
  const info = execFileSync("xwininfo", ["-id", id], { encoding: "utf8" });
  const n = (label) => Number(info.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
  const [x, y, width, height] = [n("Absolute upper-left X"), n("Absolute upper-left Y"), n("Width"), n("Height")];
  mkdirSync(SHOTS, { recursive: true });
  execFileSync("import", ["-silent", "-window", "root", "-crop", `${width}x${height}+${x}+${y}`, "+repage", join(SHOTS, `${name}.png`)]);
  return { x, y, width, height };
}

// A digest of window `id`'s picture, children and all.
export function pictureOf(id) {
  const pixels = execFileSync("import", ["-silent", "-window", id, "rgb:-"], { maxBuffer: 256 << 20 });
  return createHash("sha1").update(pixels).digest("hex");
}

// Waits until window `id`'s picture is no longer `before` (when given) and
// has then stayed the same for `stillMs`: what it was asked to draw is
// drawn. Returns the settled picture's digest.
export async function pictureSettled(id, { before = null, stillMs = 400, timeout = 15000 } = {}) {
  const started = Date.now();
  let last = pictureOf(id);
  let since = Date.now();
  for (;;) {
    if (last !== before && Date.now() - since >= stillMs) return last;
    if (Date.now() - started > timeout) throw new Error(`the picture of window ${id} did not settle within ${timeout} ms`);
    await new Promise((r) => setTimeout(r, 50));
    const now = pictureOf(id);
    if (now !== last) {
      last = now;
      since = Date.now();
    }
  }
}

// Gives window `id` the keyboard and waits until the X server says it has
// it (no window manager runs here to do it).
export async function focusWindow(id, timeout = 10000) {
  const started = Date.now();
  for (;;) {
    execFileSync("xdotool", ["windowfocus", "--sync", id]);
    const focused = Number(execFileSync("xdotool", ["getwindowfocus"], { encoding: "utf8" }).trim());
    if (focused === Number(id)) return;
    if (Date.now() - started > timeout) throw new Error(`window ${id} did not take the keyboard`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Menus on the screen: mapped top-level windows that bypass the window
// manager and say they are a menu (tooltips say they are tooltips).
export function menuWindows() {
  const tree = execFileSync("xwininfo", ["-root", "-children"], { encoding: "utf8" });
  const found = [];
  for (const line of tree.split("\n")) {
    const m = line.match(/^\s+(0x[0-9a-f]+) /);
    if (!m) continue;
    try {
      const info = execFileSync("xwininfo", ["-id", m[1]], { encoding: "utf8" });
      if (!/Map State: IsViewable/.test(info) || !/Override Redirect State: yes/.test(info)) continue;
      const type = execFileSync("xprop", ["-id", m[1], "_NET_WM_WINDOW_TYPE"], { encoding: "utf8" });
      if (/_MENU\b/.test(type)) found.push(m[1]);
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

// Real X input: a right click at a point of the screen, keys to a window.
export function rightClickAt(x, y) {
  execFileSync("xdotool", ["mousemove", "--sync", String(Math.round(x)), String(Math.round(y)), "click", "3"]);
}
export function keyTo(id, key) {
  execFileSync("xdotool", ["windowfocus", "--sync", id, "key", key]);
}
