// Typing in the rich-text editor with a 3-million-character project loaded
// and a 50,000-character chapter open, in headless Chromium.
//
//   node bench/editor_typing.mjs            (from the repository root)
//
// For each of 200 keystrokes it measures, in the page:
//   update: key press -> the editor's document holds the new character
//   settle: key press -> the first task after the next frame, by when the
//           change has reached the pane's parent as stored text and React
//           has re-rendered
// and, once, what a keystroke costs the workspace: converting the chapter's
// HTML to stored text and counting its words, against counting the whole book;
// the same chapter with the writer's `&`, `*`, `=` and `<` in it; a plain-mode
// keystroke in it; and a local search of the whole book.
import { writeFileSync } from "node:fs";
import { openEditorPageOnFile } from "../e2e/browser/editorPage.mjs";
import { sharedBrowser } from "../e2e/browser/harness.mjs";

const KEYSTROKES = 200;

// The project of the store's benchmark, in the same shape: 10 volumes x 5
// units x 10 chapters of about 6,000 characters (3 million in all), two
// snapshots per chapter, 20 notes, 300 story entities. One chapter is
// replaced by a 50,000-character one, the one typed in.
function prose(seed, length) {
  const hanzi = "的一是了我不人在他有这个上们来到时大地为子中你说生国年着就那和要她出也得里后自以会家可下而过天去能对小多然于心学么之都好看起发当没成只如事把还用第样道想作种开美总从无情己面最女但现前些所同日手又行意动方期它头经长儿回位分爱老因很给名法间斯知世什两次使身者被高已亲其进此话常与活正感";
  let state = seed;
  let out = "";
  let paragraph = 0;
  while (out.length < length) {
    state = (state * 1103515245 + 12345) & 0x7fffffff;
    out += hanzi[state % hanzi.length];
    paragraph++;
    if (paragraph % 23 === 0) out += "，";
    if (paragraph % 61 === 0) out += "。";
    if (paragraph % 240 === 0) out += "\n\n";
  }
  return out.slice(0, length);
}

function benchProject() {
  const stamp = "2026-01-01T00:00:00.000Z";
  const item = (id, parentId, type, title) => ({
    id, parentId, type, title, synopsis: "", status: "draft", targetWordCount: 3000, sortOrder: 1,
    projectId: "bench", includeInCompile: true, metadataJson: "{}", createdAt: stamp, updatedAt: stamp,
  });
  const binder = [];
  const documents = [];
  const snapshots = [];
  let n = 0;
  for (let v = 1; v <= 10; v++) {
    binder.push(item(`vol-${v}`, null, "volume", `第${v}卷`));
    for (let u = 1; u <= 5; u++) {
      binder.push(item(`unit-${v}-${u}`, `vol-${v}`, "scene", `第${u}单元`));
      for (let c = 1; c <= 10; c++) {
        n++;
        const id = `ch-${n}`;
        binder.push(item(id, `unit-${v}-${u}`, "chapter", `第${n}章`));
        const content = prose(n, n === 1 ? 50_000 : 6_000);
        documents.push({ id: `doc-${n}`, binderItemId: id, content, storagePath: "", format: "markdown", contentHash: "", updatedAt: stamp });
        for (let s = 1; s <= 2; s++) {
          snapshots.push({ id: `snap-${n}-${s}`, documentId: `doc-${n}`, title: "快照", content: prose(n * 7 + s, 6_000), note: "", createdAt: stamp });
        }
      }
    }
  }
  for (let k = 1; k <= 20; k++) {
    binder.push(item(`note-${k}`, null, "note", `笔记${k}`));
    documents.push({ id: `doc-note-${k}`, binderItemId: `note-${k}`, content: prose(9000 + k, 1_000), storagePath: "", format: "markdown", contentHash: "", updatedAt: stamp });
  }
  const storyEntities = Array.from({ length: 300 }, (_, k) => ({
    id: `ent-${k}`, type: ["character", "location", "organization", "term"][k % 4], name: `人物${k}`, aliases: [`别名${k}`],
    description: prose(20000 + k, 30), fields: {}, projectId: "bench", createdAt: stamp, updatedAt: stamp,
  }));
  return {
    id: "bench", title: "基准", author: "作者", targetWordCount: 3_000_000, updatedAt: stamp, selectedItemId: "ch-1",
    binder, documents, snapshots, storyEntities,
  };
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

const summary = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return { p50: percentile(sorted, 50), p95: percentile(sorted, 95), max: sorted[sorted.length - 1] };
};

const project = benchProject();
const manuscriptChars = project.documents.reduce((sum, d) => sum + d.content.length, 0);
const { page, errors, close } = await openEditorPageOnFile((file) => writeFileSync(file, JSON.stringify(project)));
await page.locator(".ProseMirror").click();
await page.keyboard.press("Control+End");

await page.evaluate(() => {
  const dom = document.querySelector(".ProseMirror");
  const editor = dom.editor;
  const bench = (window.__bench = { samples: [], pending: null });
  document.addEventListener("keydown", (e) => (bench.pending = { t0: e.timeStamp }), true);
  editor.on("update", () => {
    const p = bench.pending;
    if (!p || p.update !== undefined) return;
    p.update = performance.now() - p.t0;
    requestAnimationFrame(() =>
      setTimeout(() => {
        p.settle = performance.now() - p.t0;
        bench.samples.push(p);
      }, 0),
    );
  });
});

const keys = "abcdefghijklmnopqrstuvwxyz";
for (let i = 0; i < KEYSTROKES; i++) {
  await page.keyboard.press(keys[i % keys.length]);
  await page.waitForFunction((n) => window.__bench.samples.length >= n, i + 1);
}
const samples = await page.evaluate(() => window.__bench.samples);

// What one keystroke costs the pane's parent, and what recounting the whole
// book would cost (the workspace must not do that per key).
const costs = await page.evaluate(() => {
  const { htmlToStoredText, plainTextForCount, countWords, writerText, localSearch, plainModeText, storedAfterPlainEdit } =
    window.__harness.conversions;
  const editor = document.querySelector(".ProseMirror").editor;
  const time = (fn, runs = 10) => {
    const t = performance.now();
    for (let k = 0; k < runs; k++) fn();
    return (performance.now() - t) / runs;
  };
  const html = editor.getHTML();
  const stored = htmlToStoredText(html);
  const book = window.__harness.project().documents.map((d) => d.content);
  // Every 40th character of the chapter one the stored form may escape.
  let runs = 0;
  const marked = html.replace(/[^<>]{40}(?=[^<>])/g, (run) => run + ["&amp;", "*", "=", "&lt;"][runs++ % 4]);
  const markedStored = htmlToStoredText(marked);
  const shown = plainModeText(markedStored);
  const middle = Math.floor(shown.length / 2);
  const typedInPlainMode = shown.slice(0, middle) + "字" + shown.slice(middle);
  return {
    chapterChars: stored.length,
    getHTML: time(() => editor.getHTML()),
    htmlToStoredText: time(() => htmlToStoredText(html)),
    countChapter: time(() => countWords(plainTextForCount(stored))),
    countWholeBook: time(() => book.reduce((s, c) => s + countWords(plainTextForCount(c)), 0), 3),
    markedChars: markedStored.length,
    markedHtmlToStoredText: time(() => htmlToStoredText(marked)),
    plainModeShow: time(() => plainModeText(markedStored)),
    plainModeKeystroke: time(() => storedAfterPlainEdit(markedStored, typedInPlainMode)),
    writerTextWholeBook: time(() => book.reduce((s, c) => s + writerText(c).length, 0), 3),
    localSearchWholeBook: time(() => localSearch(window.__harness.project(), "不存在的词"), 3),
  };
});

const update = summary(samples.map((s) => s.update));
const settle = summary(samples.map((s) => s.settle));
const fmt = (x) => x.toFixed(1);
console.log(`project: ${manuscriptChars.toLocaleString("en")} manuscript characters in ${project.documents.length} documents, ${project.snapshots.length} snapshots`);
console.log(`open chapter: ${costs.chapterChars.toLocaleString("en")} characters of stored text`);
console.log(`keystrokes: ${samples.length}`);
console.log(`key -> editor text updated: p50 ${fmt(update.p50)} ms, p95 ${fmt(update.p95)} ms, max ${fmt(update.max)} ms`);
console.log(`key -> next frame settled:  p50 ${fmt(settle.p50)} ms, p95 ${fmt(settle.p95)} ms, max ${fmt(settle.max)} ms`);
console.log(
  `per keystroke in the parent: getHTML ${fmt(costs.getHTML)} ms, htmlToStoredText ${fmt(costs.htmlToStoredText)} ms, ` +
    `word count of the chapter ${fmt(costs.countChapter)} ms; a whole-book recount would be ${fmt(costs.countWholeBook)} ms`,
);
console.log(
  `chapter with the writer's & * = < every 40 characters (${costs.markedChars.toLocaleString("en")} stored): htmlToStoredText ${fmt(costs.markedHtmlToStoredText)} ms; ` +
    `plain mode: text shown ${fmt(costs.plainModeShow)} ms, one keystroke written back ${fmt(costs.plainModeKeystroke)} ms`,
);
console.log(
  `whole book: writer's text of every document ${fmt(costs.writerTextWholeBook)} ms; local search with no hit ${fmt(costs.localSearchWholeBook)} ms`,
);
if (errors.length) console.log("page errors:", errors);

await close();
await (await sharedBrowser()).close();
process.exit(0);
