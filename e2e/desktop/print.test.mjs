// The export centre's PDF in the real window: the writer's click opens the
// print window, the GTK print dialog comes up over it, and "Print to File"
// writes a PDF: the book's title page, then every chapter from a page of its
// own, whole.
//
// No WebDriver here: WebKit makes window.print() do nothing in a page that
// automation controls (and a pop-up of such a page is one), so the program
// runs through the test runner with e2e/desktop/print_page.js added to its
// page, and the clicks and keys come from xdotool on the test's display.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { waitFor } from "./webdriver.mjs";
import { runWithPageScript } from "./soak.mjs";
import { printDialog, printPageScript, xdotool } from "./print.mjs";
import { BIN } from "./workspace.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const OUTPUT = join(here, "../../test-output/desktop");
const GENERATOR = join(dirname(BIN), "bench/gen_large_project");

const screenshot = (name) => {
  mkdirSync(OUTPUT, { recursive: true });
  execFileSync("import", ["-window", "root", join(OUTPUT, `${name}.png`)]);
};

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const pdfText = (file, ...pages) => execFileSync("pdftotext", [...pages, "-layout", file, "-"], { encoding: "utf8" });
// Text as pdftotext gives it: CJK glyphs may come out as their radical
// look-alikes. NFKC folds the Kangxi radicals back (both sides are folded);
// a character of the radicals supplement, which it keeps, stands for any
// CJK character of the wanted text.
const folded = (text) => text.normalize("NFKC");
const pattern = (wanted) =>
  [...folded(wanted)]
    .map((c) => (/[\u4e00-\u9fff]/.test(c) ? `(?:${c}|[\u2e80-\u2eff])` : c.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")))
    .join("");
const has = (text, wanted) => new RegExp(pattern(wanted)).test(folded(text));
const isLine = (line, wanted) => new RegExp(`^${pattern(wanted)}$`).test(folded(line).trim());

/** Prints the book of `options` (see printPageScript) to a file; gives the PDF's path and the page's target line. */
async function printToFile(name, options) {
  // The file printer's default output: output.pdf in the program's
  // working folder, which it inherits from this test.
  const folder = mkdtempSync("/tmp/quillora-print.");
  process.chdir(folder);
  const pdf = join(folder, "output.pdf");
  let target;
  const run = await runWithPageScript({
    script: printPageScript(options),
    env: process.env,
    timeout: 240000,
    whileRunning: async (pid, output) => {
      try {
        const line = await waitFor(() => output().match(/print-target (\{.*\})/), { what: "the export centre", timeout: 120000 });
        target = JSON.parse(line[1]);
        xdotool("mousemove", target.x, target.y, "click", "1");
        const dialog = await waitFor(printDialog, { what: "the GTK print dialog", timeout: 20000 });
        await pause(1000);
        screenshot(`${name}-dialog`);
        // "Print to File" is the first (here the only) printer of the list;
        // picked, then Return prints with it.
        xdotool("mousemove", Number(dialog.X) + 82, Number(dialog.Y) + 86, "click", "1");
        await pause(1000);
        screenshot(`${name}-dialog-file`);
        xdotool("key", "Return");
        await waitFor(() => existsSync(pdf) && statSync(pdf).size > 0 && readFileSync(pdf).includes("%%EOF"), {
          what: "the printed PDF",
          timeout: 120000,
        });
        screenshot(`${name}-done`);
      } finally {
        process.kill(pid, "SIGTERM");
      }
    },
  });
  assert.equal(run.signal, null, run.output);
  return { pdf, target };
}

test("the PDF export opens the GTK print dialog, and Print to File writes the book", { timeout: 180000 }, async () => {
  const { pdf, target } = await printToFile("print", { book: null });
  const page = (n) => pdfText(pdf, "-f", n, "-l", n);
  const first = page(1);
  assert.ok(has(first, `《${target.title}》`) && has(first, "作者："), `the first page is the title page of 《${target.title}》:\n${first}`);
  // The chapters start on the next page: the starter book's first line.
  const opening = "雨下了整整一夜，临水镇的石板路泛着冷冷的光";
  assert.ok(!has(first, opening), first);
  assert.ok(has(page(2), opening), page(2));
});

// A book longer than the print window shows at once: the chapters out of
// view on the screen are printed as fully as the first.
test("a book of twelve chapters prints every chapter from a page of its own, to its last paragraph", { timeout: 300000 }, async () => {
  const root = mkdtempSync("/tmp/quillora-print-book.");
  try {
    const dirPath = join(root, "十二章");
    const shape = ["--volumes", "1", "--units-per-volume", "1", "--chapters-per-unit", "12", "--notes", "0", "--entities", "0"];
    execFileSync(GENERATOR, ["--out", dirPath, "--json", join(root, "book.json"), ...shape], { stdio: "ignore" });
    const state = JSON.parse(readFileSync(join(root, "book.json"), "utf8"));
    const chapters = state.binder.filter((item) => item.type === "chapter");
    assert.equal(chapters.length, 12);
    const book = { id: state.id, title: state.title, dirPath, root, chapters: chapters.length };
    const { pdf } = await printToFile("print-book", { book });

    // Page texts without the breaks and indents of the layout.
    const pages = pdfText(pdf).split("\f").map((text) => folded(text).replace(/\s+/g, ""));
    assert.ok(has(pages[0], `《${state.title}》`), pages[0]);
    const text = (chapter) => state.documents.find((d) => d.binderItemId === chapter.id).content.trim().split("\n\n");
    // Each chapter opens a page, in the book's order: its first paragraph
    // comes right under its heading (whose glyphs do not all come back as
    // text).
    let at = 0;
    for (const chapter of chapters) {
      const opening = new RegExp(pattern(text(chapter)[0].replace(/\s+/g, "").slice(0, 12)));
      const found = pages.findIndex((page, n) => n > at && (page.match(opening)?.index ?? Infinity) <= chapter.title.length);
      assert.ok(found > at, `a page after page ${at + 1} opens with 「${chapter.title}」`);
      at = found;
    }
    const lastParagraph = text(chapters[11]).pop().replace(/\s+/g, "");
    assert.ok(has(pages.slice(at).join(""), lastParagraph), `the last paragraph 「${lastParagraph}」 is printed`);
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});
