// The export centre's PDF in the real window, shared by the print test and
// the print benchmark: the page script that brings the window to the
// writer's click (print_page.js) and the GTK print dialog on the display.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const PAGE_SCRIPT = readFileSync(join(here, "print_page.js"), "utf8");

/**
 * The page script for `book` (null: the starter book of a first start; else
 * { id, title, dirPath, root, chapters }); with `timeSteps` the page writes
 * its times of the click's way.
 */
export const printPageScript = ({ book = null, timeSteps = false } = {}) =>
  PAGE_SCRIPT.replace("__OPTIONS__", JSON.stringify({ book, timeSteps }));

export const xdotool = (...args) => execFileSync("xdotool", args.map(String), { encoding: "utf8" });

/** The GTK print dialog's window geometry ({X, Y, WIDTH, HEIGHT}), or null while there is none (its title follows the system's language). */
export function printDialog() {
  try {
    const id = xdotool("search", "--onlyvisible", "--name", "^(Print|打印)$").trim().split("\n")[0];
    return id ? Object.fromEntries(xdotool("getwindowgeometry", "--shell", id).trim().split("\n").map((l) => l.split("="))) : null;
  } catch {
    return null; // xdotool fails when no window matches
  }
}
