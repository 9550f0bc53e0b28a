// The export centre's PDF in the real window: the writer's click opens the
// print window, the GTK print dialog comes up over it, and "Print to File"
// writes a PDF whose first page is the book's title page.
//
// No WebDriver here: WebKit makes window.print() do nothing in a page that
// automation controls (and a pop-up of such a page is one), so the program
// runs through the test runner with e2e/desktop/print_page.js added to its
// page, and the clicks and keys come from xdotool on the test's display.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, statSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { waitFor } from "./webdriver.mjs";
import { runWithPageScript } from "./soak.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const OUTPUT = join(here, "../../test-output/desktop");
const PAGE_SCRIPT = readFileSync(join(here, "print_page.js"), "utf8");

const xdotool = (...args) => execFileSync("xdotool", args.map(String), { encoding: "utf8" });
const screenshot = (name) => {
  mkdirSync(OUTPUT, { recursive: true });
  execFileSync("import", ["-window", "root", join(OUTPUT, `${name}.png`)]);
};

// The GTK print dialog's window (its title follows the system's language).
function printDialog() {
  try {
    const id = xdotool("search", "--onlyvisible", "--name", "^(Print|打印)$").trim().split("\n")[0];
    return id ? Object.fromEntries(xdotool("getwindowgeometry", "--shell", id).trim().split("\n").map((l) => l.split("="))) : null;
  } catch {
    return null; // xdotool fails when no window matches
  }
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const pdfText = (file, ...pages) => execFileSync("pdftotext", [...pages, "-layout", file, "-"], { encoding: "utf8" });

test("the PDF export opens the GTK print dialog, and Print to File writes the book", { timeout: 180000 }, async () => {
  // The file printer's default output: output.pdf in the program's
  // working folder, which it inherits from this test.
  const folder = mkdtempSync("/tmp/quillora-print.");
  process.chdir(folder);
  const pdf = join(folder, "output.pdf");
  let target;
  const run = await runWithPageScript({
    script: PAGE_SCRIPT,
    env: process.env,
    timeout: 150000,
    whileRunning: async (pid, output) => {
      try {
        const line = await waitFor(() => output().match(/print-target (\{.*\})/), { what: "the export centre", timeout: 90000 });
        target = JSON.parse(line[1]);
        xdotool("mousemove", target.x, target.y, "click", "1");
        const dialog = await waitFor(printDialog, { what: "the GTK print dialog", timeout: 20000 });
        await pause(1000);
        screenshot("print-dialog");
        // "Print to File" is the first (here the only) printer of the list;
        // picked, then Return prints with it.
        xdotool("mousemove", Number(dialog.X) + 82, Number(dialog.Y) + 86, "click", "1");
        await pause(1000);
        screenshot("print-dialog-file");
        xdotool("key", "Return");
        await waitFor(() => existsSync(pdf) && statSync(pdf).size > 0 && readFileSync(pdf).includes("%%EOF"), {
          what: "the printed PDF",
          timeout: 60000,
        });
        screenshot("print-done");
      } finally {
        process.kill(pid, "SIGTERM");
      }
    },
  });
  assert.equal(run.signal, null, run.output);
  // Text as pdftotext gives it: CJK glyphs may come out as their Kangxi
  // radical look-alikes, which NFKC folds back (both sides are folded).
  const page = (n) => pdfText(pdf, "-f", n, "-l", n).normalize("NFKC");
  const has = (text, wanted) => text.includes(wanted.normalize("NFKC"));
  const first = page(1);
  assert.ok(has(first, `《${target.title}》`) && has(first, "作者："), `the first page is the title page of 《${target.title}》:\n${first}`);
  // The chapters start on the next page: the starter book's first line.
  const opening = "雨下了整整一夜，临水镇的石板路泛着冷冷的光";
  assert.ok(!has(first, opening), first);
  assert.ok(has(page(2), opening), page(2));
});
