// The compare views on a 50,000-character chapter, in the built page in
// headless Chromium.
//
//   node bench/snapshots_compare.mjs     (from the repository root, after the front end is built)
//
// The chapter has 500 paragraphs of 100 characters and two snapshots: a
// revision of it (one character changed in every tenth paragraph) and an
// unrelated text of the same length, the case the bounded diff exists for.
// For each, the time from the click to the painted dialog, for the quick
// compare and for the history browser, median and worst of 5 runs, and the
// page's JavaScript heap after the runs.
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { REPO, openApp } from "../e2e/browser/harness.mjs";
import { fakeBackEnd, folderProject, seededStorage } from "../e2e/browser/workspace_fixture.mjs";

const OUT = path.join(REPO, "test-output/bench");
const RUNS = 5;

function prose(seed, n) {
  const hanzi = "的一是了我不人在他有这个上们来到时大地为子中你说生国年着就那和要她出也得里后自以会家可下而过天去能对小多然于心学么";
  let state = seed;
  const out = new Array(n);
  for (let i = 0; i < n; i++) {
    state = (state * 1103515245 + 12345) & 0x7fffffff;
    out[i] = (i + 1) % 25 === 0 ? "。" : hanzi[state % hanzi.length];
  }
  return out.join("");
}

// Paragraphs as the stored text keeps them: Markdown lines with a blank line between.
const paragraphs = (text) => text.match(/.{1,100}/g).join("\n\n");

const chapterText = prose(7, 50_000);
const revised = chapterText.match(/.{1,100}/g).map((p, k) => (k % 10 === 0 ? "改" + p.slice(1) : p)).join("");
const project = folderProject("a", "长章节", paragraphs(chapterText));
project.snapshots = [
  { id: "s-revision", documentId: "a-doc", title: "修订稿", content: paragraphs(revised), note: "", createdAt: "2026-02-01T08:00:00.000Z" },
  { id: "s-unrelated", documentId: "a-doc", title: "另一稿", content: paragraphs(prose(99, 50_000)), note: "", createdAt: "2026-01-01T08:00:00.000Z" },
];

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const summary = (xs) => ({ medianMs: Math.round(median(xs)), worstMs: Math.round(Math.max(...xs)) });

/** Milliseconds from a click on `button` until `dialogSelector` is painted. */
async function timeOpen(page, button, dialogSelector) {
  const handle = await button.elementHandle();
  return page.evaluate(
    ([el, selector]) =>
      new Promise((resolve) => {
        const start = performance.now();
        el.click();
        const poll = () => {
          if (document.querySelector(selector)) requestAnimationFrame(() => resolve(performance.now() - start));
          else setTimeout(poll, 0);
        };
        poll();
      }),
    [handle, dialogSelector],
  );
}

async function closeDialog(page) {
  await page.locator(".dialog-overlay").click({ position: { x: 3, y: 3 } });
  await page.locator(".dialog-overlay").waitFor({ state: "detached" });
}

const backEnd = fakeBackEnd([project]);
const app = await openApp({
  bridge: backEnd.bridge,
  storage: { ...seededStorage([project]), "scrivetaidwel.inspector.activeTab": "history" },
});
const result = {};
try {
  const { page } = app;
  await page.locator(".snapshot-row").nth(1).waitFor();
  for (const [row, name] of [[0, "revision"], [1, "unrelated"]]) {
    const quick = [];
    for (let r = 0; r < RUNS; r++) {
      quick.push(await timeOpen(page, page.locator(".snapshot-row").nth(row).getByRole("button", { name: "对比" }), ".quick-compare-text"));
      await closeDialog(page);
    }
    // The compared snapshot is chosen once; the browser keeps the choice.
    const openButton = page.getByRole("button", { name: "打开快照历史浏览器" });
    await openButton.click();
    await page.locator(".history-choice select").nth(1).selectOption(row === 0 ? "s-revision" : "s-unrelated");
    await closeDialog(page);
    const browser = [];
    for (let r = 0; r < RUNS; r++) {
      browser.push(await timeOpen(page, openButton, ".history-split"));
      await closeDialog(page);
    }
    result[name] = { quickCompare: summary(quick), historyBrowser: summary(browser) };
  }
  result.jsHeapMB = await page.evaluate(() => Math.round((performance.memory?.usedJSHeapSize ?? 0) / 1e5) / 10);
} finally {
  await app.close();
}
mkdirSync(OUT, { recursive: true });
writeFileSync(path.join(OUT, "snapshots_compare.json"), JSON.stringify(result, null, 2));
console.log(JSON.stringify(result, null, 2));
process.exit(0);
