// PDF export in the real window, from the writer's click on the export
// button to the GTK print dialog on the screen, with the generated
// 3-million-character book (500 chapters). Target: at most 5 s.
//
//   e2e/with-desktop node bench/window_print.mjs [build] [rounds]
//
// No WebDriver: WebKit makes window.print() do nothing in a page that
// automation controls, so the program runs through the test runner with
// e2e/desktop/print_page.js added to its page (as the print test does), and
// the click comes from xdotool on the display. Each round starts the program anew (the first
// export of a session), takes the click's time from the click to the first
// sight of the dialog, and cancels the dialog. The page's own times of the
// click's way (print window opened, book written, print called) are shown
// beside it.
import { readFileSync, rmSync } from "node:fs";
import { join, resolve } from "node:path";

const build = resolve(process.argv[2] ?? "build");
const rounds = Number(process.argv[3] ?? 3);
process.env.QUILLORA_BIN ??= join(build, "quillora");
const { waitFor } = await import("../e2e/desktop/webdriver.mjs");
const { makeBigBook, runWithPageScript } = await import("../e2e/desktop/soak.mjs");
const { printDialog, printPageScript, xdotool } = await import("../e2e/desktop/print.mjs");

const book = makeBigBook();
const chapters = JSON.parse(readFileSync(join(book.big.dirPath, "project.json"), "utf8")).binder.filter((i) => i.type === "chapter").length;
const script = printPageScript({ book: { ...book.big, root: book.root, chapters }, timeSteps: true });

const times = [];
try {
  for (let round = 1; round <= rounds; round++) {
    let ms = 0;
    let steps = null;
    const run = await runWithPageScript({
      script,
      env: process.env,
      timeout: 600000,
      whileRunning: async (pid, output) => {
        try {
          const line = await waitFor(() => output().match(/print-target (\{.*\})/), { what: "the export button", timeout: 300000 });
          const target = JSON.parse(line[1]);
          const clicked = performance.now();
          xdotool("mousemove", target.x, target.y, "click", "1");
          await waitFor(printDialog, { what: "the print dialog", timeout: 240000, interval: 20 });
          ms = performance.now() - clicked;
          const logged = output().match(/print-steps (\{.*\})/);
          steps = logged ? JSON.parse(logged[1]) : null;
          xdotool("key", "Escape");
        } catch (error) {
          throw new Error(`${error.message}; the program wrote:\n${output()}`);
        } finally {
          process.kill(pid, "SIGTERM");
        }
      },
    });
    if (run.signal !== null && run.signal !== "SIGTERM") throw new Error(`the program ended by ${run.signal}: ${run.output}`);
    times.push(ms);
    const shown = steps
      ? Object.entries(steps)
          .map(([k, v]) => (k === "characters" ? `${v} characters of HTML` : `${k} ${v} ms`))
          .join(", ")
      : "no page times";
    console.log(`round ${round}: click -> print dialog ${ms.toFixed(0)} ms (page: ${shown})`);
  }
} finally {
  rmSync(book.root, { recursive: true, force: true });
}
const sorted = [...times].sort((a, b) => a - b);
console.log(
  `PDF export of the 3M-character book, click -> print dialog: median ${sorted[Math.floor(sorted.length / 2)].toFixed(0)} ms, ` +
    `worst ${sorted[sorted.length - 1].toFixed(0)} ms over ${times.length} rounds (target 5000 ms)`,
);
process.exit(0);
