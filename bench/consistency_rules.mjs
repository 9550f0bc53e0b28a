// The six local consistency rules (the panel's fast check) on a chapter of
// gen_large_project's book cut to 5,000 characters, with the book's whole
// story bible (300 entities, each a four-character name and two
// two-character aliases made of the prose's own characters), in headless
// Chromium. The chapter is the book's 250th, so the story-time and hook
// rules walk the chapters before it.
//
//   node bench/consistency_rules.mjs [BUILD]     (from the repository root, after npm ci in frontend/ and a build)
//
// As the panel does when the audit tab is shown, the pinyin dictionary of
// the near-miss rule is readied first (its time is reported apart); then
// the first check, the median and the worst of 30.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { REPO, sharedBrowser } from "../e2e/browser/harness.mjs";
import { bundleModule } from "./bundle_module.mjs";

const OUT = path.join(REPO, "test-output/bench");
const build = path.resolve(process.argv[2] ?? path.join(REPO, "build"));
const CHAPTER_CHARS = 5000;

const work = mkdtempSync(path.join(tmpdir(), "consistency-book-"));
let book;
try {
  execFileSync(path.join(build, "bench/gen_large_project"), ["--out", path.join(work, "book"), "--json", path.join(work, "book.json")], {
    stdio: "ignore",
  });
  book = JSON.parse(readFileSync(path.join(work, "book.json"), "utf8"));
} finally {
  rmSync(work, { recursive: true, force: true });
}

const browser = await sharedBrowser();
const page = await browser.newPage();
await page.setContent("<!doctype html><title>bench</title>");
await page.addScriptTag({ content: await bundleModule("views/consistency/consistencyRules.ts", "ConsistencyBench") });
const result = await page.evaluate(
  ({ book, chapterChars }) => {
    const { localConsistencyCheck, warmUpRules } = window.ConsistencyBench;
    const warmStart = performance.now();
    warmUpRules();
    const warmUpMs = performance.now() - warmStart;
    const chapters = book.binder.filter((item) => item.type === "chapter");
    const chapter = chapters[249];
    const content = book.documents.find((doc) => doc.binderItemId === chapter.id).content.slice(0, chapterChars);
    const times = [];
    let found = [];
    for (let r = 0; r < 31; r++) {
      const start = performance.now();
      found = localConsistencyCheck(chapter, content, book.storyEntities, book.binder, book.documents);
      times.push(performance.now() - start);
    }
    const first = times.shift();
    times.sort((a, b) => a - b);
    const byRule = {};
    for (const issue of found) {
      const rule = issue.id.split("-")[1];
      byRule[rule] = (byRule[rule] ?? 0) + 1;
    }
    return {
      chapterChars: content.length,
      entities: book.storyEntities.length,
      issuesFound: found.length,
      issuesByRule: byRule,
      nearMissExamples: found.filter((i) => i.id.startsWith("local-typo-")).slice(0, 5).map((i) => i.message),
      warmUpMs: Math.round(warmUpMs),
      firstMs: Math.round(first),
      medianMs: Math.round(times[15]),
      worstMs: Math.round(times[times.length - 1]),
    };
  },
  { book, chapterChars: CHAPTER_CHARS },
);
mkdirSync(OUT, { recursive: true });
writeFileSync(path.join(OUT, "consistency_rules.json"), JSON.stringify(result, null, 2));
console.log(JSON.stringify(result, null, 2));
process.exit(0);
