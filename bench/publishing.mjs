// The export centre and the import with a 3-million-character book, in
// headless Chromium over the built page and a fake desktop bridge.
//
//   node bench/publishing.mjs [build-dir]      (from the repository root)
//
// The book is gen_large_project's (500 chapters). Measured in the page:
//   - opening the export centre until the dialog with its preview is shown,
//     and until the counts and check of the whole book (made in slices behind
//     it) are shown, with the longest frame in between;
//   - each export, from the click to the footer's message: TXT and Markdown
//     through export_txt (including handing the text over the bridge), the
//     Word file and the e-book text as downloads;
//   - importing a 3-million-character TXT file of 500 chapters: choosing the
//     file until the preview lists them, typing in the pattern field (per
//     key), the one re-split after typing pauses, and creating the project
//     until the dialog has closed (including the folder save over the bridge),
//     split into its 500 chapters and, again, as one chapter when no heading
//     matches.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { join, resolve } from "node:path";
import { installFakeBridge, serveDist, sharedBrowser } from "../e2e/browser/harness.mjs";
import { ROOT, seededStorage } from "../e2e/browser/workspace_fixture.mjs";

const build = resolve(process.argv[2] ?? "build");
const work = mkdtempSync("/tmp/quillora-publishing.");
const jsonFile = join(work, "book.json");
execFileSync(join(build, "bench/gen_large_project"), ["--out", join(work, "book"), "--json", jsonFile], { stdio: "inherit" });
const bookJson = readFileSync(jsonFile, "utf8");
const book = JSON.parse(bookJson);
const dirPath = `${ROOT}/book`;
const bookChars = book.documents.reduce((sum, d) => sum + d.content.length, 0);

// Chapter files of the import: 500 chapters of about 6,000 characters.
function importText() {
  const hanzi = "的一是了我不人在他有这个上们来到时大地为子中你说生国年着就那和要她出也得里后自以会家可下而过天去能对小多然于心学么之都好看起发当没成只如事把还用第样道想作种开美总从无情己面最女但现前些所同日手又行意动方期它头经长儿回位分爱老因很给名法间斯知世什两次使身者被高已亲其进此话常与活正感";
  let state = 11;
  const parts = [];
  for (let c = 1; c <= 500; c++) {
    parts.push(`第${c}章 潮汐${c}\n`);
    let chapter = "";
    for (let n = 1; chapter.length < 6000; n++) {
      state = (state * 1103515245 + 12345) & 0x7fffffff;
      chapter += n % 120 === 0 ? "\n" : n % 23 === 0 ? "，" : hanzi[state % hanzi.length];
    }
    parts.push(chapter + "\n");
  }
  return parts.join("");
}
const importFile = importText();

const server = await serveDist();
const browser = await sharedBrowser();
const context = await browser.newContext({ viewport: { width: 1280, height: 820 }, locale: "zh-CN" });
// Local storage holds a small, older copy (the whole book with its
// snapshots is over its quota); the start loads the book from the "folder".
const stub = { ...book, documents: [], snapshots: [], storyEntities: [], updatedAt: "2000-01-01T00:00:00.000Z", dirPath };
// The first-run guide, already seen, would cover the page.
const storage = { ...seededStorage([stub]), "scrivetaidwel.onboarding.completed": "true" };
await context.addInitScript((entries) => {
  if (sessionStorage.getItem("__seeded")) return;
  sessionStorage.setItem("__seeded", "1");
  for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
}, storage);
let exported = 0;
let lastSaved = "{}";
const folders = new Map([[dirPath, bookJson]]);
await installFakeBridge(context, {
  get_default_projects_root: ROOT,
  prepare_data_root: ({ rootDir }) => rootDir,
  load_project: ({ dirPath: dir }) => folders.get(dir),
  save_project: ({ dirPath: dir, stateJson }) => {
    folders.set(dir, stateJson);
    lastSaved = stateJson;
    return null;
  },
  // An import sends its outline whole, then its chapters as change sets.
  save_project_changes: ({ dirPath: dir, changesJson }) => {
    const base = JSON.parse(folders.get(dir) ?? "null");
    const { base: from, set, unset, lists } = JSON.parse(changesJson);
    if (!base || base.id !== from.id || base.updatedAt !== from.updatedAt) return false;
    const next = { ...base, ...set };
    for (const key of unset) delete next[key];
    for (const [key, entries] of Object.entries(lists)) next[key] = entries.map((e) => (typeof e === "number" ? base[key][e] : e));
    folders.set(dir, JSON.stringify(next));
    lastSaved = folders.get(dir);
    return true;
  },
  backup_project: null,
  search_project: [],
  export_txt: ({ content }) => {
    exported = content.length;
    return null;
  },
  reserve_project_directory: ({ rootDir, title }) => `${rootDir}/${title}`,
});
const page = await context.newPage();
const errors = [];
page.on("pageerror", (e) => errors.push(String(e)));

page.on("dialog", (d) => d.accept());
await page.goto(server.url);
await page.locator(".app-shell").waitFor({ timeout: 60_000 });
await page.waitForFunction((n) => document.querySelectorAll(".binder-row").length >= n, 10, { timeout: 60_000 });

// Clicks `selector` in the page and gives the milliseconds until `done()` holds.
const timeInPage = (selector, done) =>
  page.evaluate(
    ([sel, check]) =>
      new Promise((resolveTime) => {
        const holds = new Function(`return (${check})()`);
        const t0 = performance.now();
        window.__clickedAt = t0;
        const observer = new MutationObserver(() => {
          if (!holds()) return;
          observer.disconnect();
          resolveTime(performance.now() - t0);
        });
        observer.observe(document.body, { childList: true, subtree: true, characterData: true });
        document.querySelector(sel).click();
      }),
    [selector, String(done)],
  );

// Opening the export centre: until the dialog with its preview is shown,
// until the counts of the whole book are shown, and the longest gap between
// two frames in that time (how long the page was held at once).
await page.getByRole("button", { name: "文件 ▾" }).click();
const opening = await page.evaluate(
  () =>
    new Promise((resolveTimes) => {
      const t0 = performance.now();
      let shownMs = null;
      let last = t0;
      let longestFrame = 0;
      const countsShown = () => {
        const cjk = document.querySelector('[data-stat="cjk"] strong');
        return cjk !== null && /^\d+$/.test(cjk.textContent);
      };
      const frame = (now) => {
        longestFrame = Math.max(longestFrame, now - last);
        last = now;
        if (shownMs === null && document.querySelector(".export-preview")) shownMs = now - t0;
        if (countsShown()) resolveTimes({ shownMs, countsMs: now - t0, longestFrame });
        else requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
      document.querySelector(".file-menu button").click();
    }),
);
const openMs = opening.shownMs;
const cjk = await page.locator('[data-stat="cjk"] strong').textContent();
const dialog = page.getByRole("dialog", { name: "专业稿件编译与发布中心" });

// When the page hands the compiled text to export_txt.
await page.evaluate(() => {
  const send = window.__quilloraFakeInvoke;
  window.__quilloraFakeInvoke = (name, args) => {
    if (name === "export_txt") window.__bridgeCalledAt = performance.now();
    return send(name, args);
  };
});
const exportTimes = {};
const inPage = {};
const FORMATS = [
  ["txt", "🟢 网文 TXT", "-全本.txt"],
  ["markdown", "📂 MD 归档", "-全本.md"],
  ["docx", "📄 投稿 Word", "DOC 稿件已生成"],
  ["epub", "📕 EPUB 电子书", "EPUB 正文编译汇编成功"],
];
for (const [format, label, done] of FORMATS) {
  await dialog.getByRole("button", { name: label }).click();
  exportTimes[format] = await timeInPage(
    ".export-run",
    `() => document.querySelector(".export-message")?.textContent.includes(${JSON.stringify(done)})`,
  );
  inPage[format] = await page.evaluate(() => window.__bridgeCalledAt - window.__clickedAt);
}
await dialog.locator(".dialog-close").click();

// Import.
await page.getByTitle("智能分章或批量导入本地已有稿件 (.txt/.md)").click();
const importDialog = page.getByRole("dialog", { name: "导入本地已有小说" });
await page.evaluate(() => {
  window.__chosenAt = null;
  document.querySelector('.import-dialog input[type="file"]').addEventListener("change", () => (window.__chosenAt = performance.now()), true);
});
await importDialog.locator('input[type="file"]').setInputFiles({ name: "潮汐.txt", mimeType: "text/plain", buffer: Buffer.from(importFile) });
await page.waitForFunction(() => document.querySelectorAll(".import-row").length === 500, null, { timeout: 60_000 });
const previewMs = await page.evaluate(() => performance.now() - window.__chosenAt);

// Typing in the pattern field: each key until the next frame.
const TYPED = "[章节]";
const keyTimes = await page.evaluate(async (typed) => {
  const field = document.querySelector(".import-pattern");
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  const times = [];
  for (const ch of typed) {
    const t0 = performance.now();
    setter.call(field, field.value + ch);
    field.dispatchEvent(new Event("input", { bubbles: true }));
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    times.push(performance.now() - t0);
  }
  // A frame with nothing typed, for comparison.
  const idle = [];
  for (let k = 0; k < 4; k++) {
    const t0 = performance.now();
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    idle.push(performance.now() - t0);
  }
  // Then the one re-split after the pause: until the list is rendered again.
  const t0 = performance.now();
  const list = document.querySelector('[data-testid="import-preview"]');
  await new Promise((r) => {
    const observer = new MutationObserver(() => {
      observer.disconnect();
      r();
    });
    observer.observe(list, { childList: true, subtree: true, characterData: true });
  });
  return { keys: times, idle, resplitAfterPause: performance.now() - t0 };
}, TYPED);

// The keys typed above make a pattern that matches no heading (the whole
// file would become one chapter): the pattern goes back to what it was and
// the book is split into its 500 chapters again before creating.
await page.evaluate((typed) => {
  const field = document.querySelector(".import-pattern");
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  setter.call(field, field.value.slice(0, -typed.length));
  field.dispatchEvent(new Event("input", { bubbles: true }));
}, TYPED);
await page.waitForFunction(() => document.querySelectorAll(".import-row").length === 500, null, { timeout: 60_000 });
const createMs = await timeInPage(".import-dialog .button-primary", () => document.querySelector(".import-dialog") === null);
const created = JSON.parse(lastSaved).documents.length;

// The same file when no heading matches (a book without chapter headings):
// one chapter of 3 million characters, which the editor then shows whole.
await page.getByTitle("智能分章或批量导入本地已有稿件 (.txt/.md)").click();
await importDialog.locator('input[type="file"]').setInputFiles({ name: "潮汐.txt", mimeType: "text/plain", buffer: Buffer.from(importFile) });
await page.waitForFunction(() => document.querySelectorAll(".import-row").length === 500, null, { timeout: 60_000 });
await page.evaluate((typed) => {
  const field = document.querySelector(".import-pattern");
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  setter.call(field, field.value + typed);
  field.dispatchEvent(new Event("input", { bubbles: true }));
}, TYPED);
await page.waitForFunction(() => document.querySelectorAll(".import-row").length === 1, null, { timeout: 60_000 });
const createOneMs = await timeInPage(".import-dialog .button-primary", () => document.querySelector(".import-dialog") === null);
const createdOne = JSON.parse(lastSaved).documents.length;

const fmt = (x) => x.toFixed(0);
console.log(`book: ${bookChars.toLocaleString("en")} manuscript characters in ${book.documents.length} documents; ${cjk} CJK characters compiled`);
console.log(`export centre open -> dialog and preview shown: ${fmt(openMs)} ms; -> counts of the whole book shown: ${fmt(opening.countsMs)} ms; longest frame meanwhile: ${fmt(opening.longestFrame)} ms`);
console.log(
  `export click -> message: TXT ${fmt(exportTimes.txt)} ms, Markdown ${fmt(exportTimes.markdown)} ms (both through export_txt, ` +
    `${exported.toLocaleString("en")} characters), Word ${fmt(exportTimes.docx)} ms, e-book text ${fmt(exportTimes.epub)} ms`,
);
console.log(`  of which in the page before the export_txt call: TXT ${fmt(inPage.txt)} ms, Markdown ${fmt(inPage.markdown)} ms`);
console.log(`import: ${importFile.length.toLocaleString("en")} characters, 500 chapters`);
console.log(`  file chosen -> 500 chapters listed: ${fmt(previewMs)} ms`);
console.log(`  pattern field, per key to the next frame: ${keyTimes.keys.map(fmt).join(", ")} ms (a frame with no key: ${keyTimes.idle.map(fmt).join(", ")} ms); from the last key's frame to the one re-split shown: ${fmt(keyTimes.resplitAfterPause)} ms (the 400 ms pause included)`);
console.log(`  create -> dialog closed (500 chapters; project built, folder save over the bridge): ${fmt(createMs)} ms (${created} chapters saved)`);
console.log(`  create -> dialog closed (no heading matched: one chapter, shown whole in the editor): ${fmt(createOneMs)} ms (${createdOne} chapter saved)`);
if (errors.length) console.log("page errors:", errors);

await context.close();
await server.close();
await browser.close();
rmSync(work, { recursive: true, force: true });
process.exit(0);
