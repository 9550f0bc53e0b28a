// Whole-book find of "的" with the 3-million-character book of
// gen_large_project (500 chapters), in headless Chromium over the editor's
// test page (the manuscript pane and the find bar wired as the workspace
// wires them).
//
//   node bench/find_whole_book.mjs [build-dir]      (from the repository root)
//
// Three rounds, each with the other case option (so that no round finds the
// counts of the one before), each timed in the page from the term entered
// until the counter shows the first matches, and until every chapter has
// been searched, with the longest gap between two frames meanwhile.
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import path from "node:path";
import { openEditorPageOnFile } from "../e2e/browser/editorPage.mjs";
import { sharedBrowser } from "../e2e/browser/harness.mjs";

const build = path.resolve(process.argv[2] ?? "build");
const work = mkdtempSync("/tmp/quillora-find.");
const jsonFile = path.join(work, "book.json");
execFileSync(path.join(build, "bench/gen_large_project"), ["--out", path.join(work, "book"), "--json", jsonFile], { stdio: "ignore" });
const { page, errors, close } = await openEditorPageOnFile((file) => copyFileSync(jsonFile, file), { timeout: 120_000 });
await page.getByTestId("toggle-find").click();
await page.getByTitle("整本书全局检索范围 (Global Search)").click();
await page.evaluate(() => {
  const counter = () => document.querySelector('[data-testid="find-counter"]').textContent;
  const enter = (term) => {
    const field = document.querySelector(".find-replace-bar input");
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, term);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  };
  window.__find = (term) =>
    new Promise((resolve) => {
      const t0 = performance.now();
      let first = null;
      let longest = 0;
      let last = t0;
      const frame = (now) => {
        longest = Math.max(longest, now - last);
        last = now;
        if (first === null && counter() !== "0/0") first = performance.now() - t0;
        if (first !== null && !document.querySelector(".find-progress")) {
          resolve({ first, all: performance.now() - t0, longest, counter: counter() });
        } else requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
      enter(term);
    });
  window.__clear = () => enter("");
});

const rounds = [];
for (let round = 1; round <= 3; round++) {
  const r = await page.evaluate(() => window.__find("的"));
  rounds.push(r);
  console.log(
    `find 的 (${round}): first matches ${r.first.toFixed(0)} ms, every chapter searched ${r.all.toFixed(0)} ms, ` +
      `longest frame ${r.longest.toFixed(0)} ms, counter ${r.counter}`,
  );
  await page.evaluate(() => window.__clear());
  await page.getByTitle("区分大小写 (Case Sensitive)").click();
  await page.waitForTimeout(500);
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
console.log(
  `median: first matches ${median(rounds.map((r) => r.first)).toFixed(0)} ms, ` +
    `all ${median(rounds.map((r) => r.all)).toFixed(0)} ms, longest frame ${median(rounds.map((r) => r.longest)).toFixed(0)} ms`,
);
if (errors.length) console.log("page errors:", errors);
await close();
await (await sharedBrowser()).close();
rmSync(work, { recursive: true, force: true });
process.exit(0);
