// The story bible with a 3-million-character book, in headless Chromium.
//
//   node bench/bible_references.mjs [build]      (from the repository root)
//
// DIST=folder serves another build of the page than frontend/dist (to time
// two builds one after the other in the same conditions).
//
// gen_large_project makes the book (500 chapters of about 6,000 characters,
// 300 story entities). The first entity is given names that the text holds
// (a two-character name and a one-character alias, found thousands of times)
// and entity tags in 50 chapters, so its summary counts in every chapter.
// The page runs with a fake desktop shell whose load_project answers the
// book: a small stored library names the folder and the reload on
// activation loads it (the book does not fit in local storage).
//
// Measured in the page, each from the input event to the first task after
// the next frame (the view has rendered and drawn):
//   - opening the bible: its list of 300 entities and the summary of the
//     entity shown (each opening makes every chapter's plain text anew), and
//     the same list in a project without chapters (the list alone);
//   - choosing another entity in the list: its reference summary over the
//     whole book, with the plain texts already made, each choice made after
//     the previous entity was shown whole;
//   - a keystroke in the description (the summary is not recounted) and a
//     keystroke in the name (the names change, so the summary is recounted).
import { resolve } from "node:path";
import { serveDist, sharedBrowser } from "../e2e/browser/harness.mjs";
import { folderBookContext, makeBibleBook } from "./bible_book.mjs";

const build = resolve(process.argv[2] ?? "build");
const ROUNDS = 15;
const KEYS = 40;

const { book, target } = makeBibleBook(build);
const manuscriptChars = book.documents.reduce((sum, d) => sum + d.content.length, 0);

const server = await serveDist(process.env.DIST || undefined);
const browser = await sharedBrowser();
// A page of the workspace whose active project is `state` (loaded through the fake shell).
async function openBook(state) {
  const context = await folderBookContext(browser, state);
  const page = await context.newPage();
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(server.url);
  await page.getByRole("button", { name: "设定库" }).click();
  await page.locator(".bible-card").nth(state.storyEntities.length - 1).waitFor({ timeout: 120_000 });
  await page.getByRole("button", { name: "稿件" }).click();
  // Times from the next input event to the first task after the frame that follows `ready()`.
  await page.evaluate(() => {
    window.__bench = {
      arm(ready) {
        return new Promise((resolve) => {
          // Both listeners go with the first event: one left behind would
          // time every later keystroke again, and they would pile up.
          const start = (e) => {
            for (const type of ["click", "input"]) document.removeEventListener(type, start, true);
            const t0 = e.timeStamp;
            const poll = () => {
              if (!ready()) return requestAnimationFrame(poll);
              requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0), 0));
            };
            poll();
          };
          for (const type of ["click", "input"]) document.addEventListener(type, start, true);
        });
      },
    };
  });
  return { context, page };
}

const errors = [];
const { context, page } = await openBook(book);

async function timed(ready, act, on = page) {
  await on.evaluate((src) => {
    window.__bench.pending = window.__bench.arm(new Function(`return (${src})()`));
  }, ready.toString());
  await act();
  return on.evaluate(() => window.__bench.pending);
}

const figures = () => page.locator(".bible-figure strong").allTextContents();
const openBible = () => page.getByRole("button", { name: "设定库" }).click();
const listReady = () => document.querySelectorAll(".bible-card").length === 300 && document.querySelector(".bible-figure");

async function openRounds(on) {
  const times = [];
  for (let r = 0; r < ROUNDS; r++) {
    times.push(await timed(listReady, () => on.getByRole("button", { name: "设定库" }).click(), on));
    // Away to a view that costs nothing to show, so no other view's work falls in the next round.
    await on.getByRole("button", { name: "创作统计" }).click();
    await on.locator(".story-bible").waitFor({ state: "detached" });
    await on.waitForTimeout(200);
  }
  return times;
}
const open = await openRounds(page);
await openBible();
const summaryOfFirst = await figures();

// Alternate between two entities with mentions in the text: each choice recounts the book.
const second = book.storyEntities[1];
await page.locator(".bible-card").nth(1).click();
const choose = [];
for (let r = 0; r < ROUNDS; r++) {
  const index = r % 2 === 0 ? 0 : 1;
  const name = index === 0 ? target.name : second.name;
  // The pointer rests on the card before the click, as a hand's does: moved
  // and pressed at once, the click would wait for the frame of the move.
  await page.locator(".bible-card").nth(index).hover();
  await page.waitForTimeout(100);
  choose.push(
    await timed(
      new Function(`return () => document.querySelector(".bible-name")?.value === ${JSON.stringify(name)}`)(),
      () => page.locator(".bible-card").nth(index).click(),
    ),
  );
  // The writer looks at the entity before choosing the next: its remaining
  // reference rows are built, and the next choice replaces all of them.
  await page.waitForTimeout(200);
}
await page.locator(".bible-card").nth(0).click();

async function typeIn(locator) {
  await locator.click();
  await locator.press("Control+End");
  const samples = [];
  for (let k = 0; k < KEYS; k++) {
    const before = await locator.inputValue();
    const expected = before + "x";
    const ready = new Function(
      `return () => [...document.querySelectorAll("input, textarea")].some((e) => e.value === ${JSON.stringify(expected)})`,
    )();
    samples.push(await timed(ready, () => locator.press("x")));
  }
  return samples;
}
const description = await typeIn(page.getByPlaceholder("这个设定在故事中承担什么作用？核心简介..."));
const nameKeys = await typeIn(page.getByPlaceholder("设定实体名称"));

// The list alone: the same 300 entities in a project without chapters.
const listOnly = await openBook({ ...book, binder: [], documents: [], snapshots: [], selectedItemId: null });
const openList = await openRounds(listOnly.page);
await listOnly.context.close();

const stats = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
  return `first ${values[0].toFixed(1)} ms, p50 ${at(50).toFixed(1)} ms, max ${sorted[sorted.length - 1].toFixed(1)} ms`;
};
console.log(
  `book: ${manuscriptChars.toLocaleString("en")} manuscript characters in ${book.documents.length} documents, ${book.storyEntities.length} entities`,
);
console.log(`entity shown: name ${target.name}, alias ${target.aliases[0]}; figures (chapters, mentions, tags): ${summaryOfFirst.join(", ")}`);
console.log(`open the bible (300-entity list + summary with every plain text made), ${ROUNDS} rounds: ${stats(open)}`);
console.log(`open the bible of the same 300 entities without chapters (the list alone), ${ROUNDS} rounds: ${stats(openList)}`);
console.log(`choose another entity (its summary over the book), ${ROUNDS} rounds: ${stats(choose)}`);
console.log(`keystroke in the description (no recount), ${KEYS} keys: ${stats(description)}`);
console.log(`keystroke in the name (recount of the new names), ${KEYS} keys: ${stats(nameKeys)}`);
if (errors.length) console.log("page errors:", errors);

await context.close();
await server.close();
await browser.close();
process.exit(0);
