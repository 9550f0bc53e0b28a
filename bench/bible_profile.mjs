// Where the story bible's time goes, in headless Chromium with the large book
// of bible_references.mjs: a performance trace of choosing another entity and
// of opening the bible (the browser's phases by total time, the elements that
// own the painted layers, layouts with their dirty and total objects), the
// components each React commit rendered, and the DOM nodes of the page, the
// list, the detail pane and the sidebar. Not timed: the trace slows the page.
//
//   node bench/bible_profile.mjs [build]      (from the repository root)
//
// LIST_ONLY=1 profiles the list alone (no chapters), DIST=folder serves
// another build of the page (to compare two), CSS="..." adds a style sheet
// before the trace (to try a rule without a build), CPU=1 adds the script
// functions by self time (a CPU profile; with an unminified build they keep
// their names: cd frontend && npx vite build --minify false --outDir DIR).
import { resolve } from "node:path";
import { serveDist, sharedBrowser } from "../e2e/browser/harness.mjs";
import { folderBookContext, makeBibleBook } from "./bible_book.mjs";

const build = resolve(process.argv[2] ?? "build");
// The book of bible_references.mjs: the first entity has names the text holds and tags in every tenth chapter.
const { book } = makeBibleBook(build);

// LIST_ONLY=1: the same entities in a project without chapters.
if (process.env.LIST_ONLY) Object.assign(book, { binder: [], documents: [], snapshots: [], selectedItemId: null });
const server = await serveDist(process.env.DIST || undefined);
const browser = await sharedBrowser();
const context = await folderBookContext(browser, book);
await context.addInitScript(
  () => {
    // Counts React commits and the components each one rendered, through the developer-tools hook.
    window.__commits = [];
    window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
      supportsFiber: true,
      isDisabled: false,
      renderers: new Map(),
      inject() { return 1; },
      checkDCE() {},
      onScheduleFiberRoot() {},
      onPostCommitFiberRoot() {},
      onCommitFiberUnmount() {},
      onCommitFiberRoot(_id, root) {
        // As the developer tools tell renders apart: a fiber without an alternate
        // was mounted; one with PerformedWork rendered; an unchanged child
        // pointer means the subtree was reused.
        const rendered = {};
        const isComponent = (f) => typeof f.type === "function" || (typeof f.type === "object" && f.type !== null);
        const nameOf = (f) => f.type.displayName || f.type.name || f.type.type?.name || f.type.render?.name || "anonymous";
        const add = (f) => (rendered[nameOf(f)] = (rendered[nameOf(f)] ?? 0) + 1);
        const mounted = (f) => {
          for (; f; f = f.sibling) {
            if (isComponent(f)) add(f);
            mounted(f.child);
          }
        };
        const walk = (f) => {
          for (; f; f = f.sibling) {
            const prev = f.alternate;
            if (!prev) {
              if (isComponent(f)) add(f);
              mounted(f.child);
              continue;
            }
            if (isComponent(f) && (f.flags & 1) !== 0) add(f);
            if (f.child !== prev.child) walk(f.child);
          }
        };
        walk(root.current.child);
        window.__commits.push(rendered);
      },
    };
  },
);
const page = await context.newPage();
await page.goto(server.url);
await page.getByRole("button", { name: "设定库" }).click();
await page.locator(".bible-card").nth(book.storyEntities.length - 1).waitFor({ timeout: 120_000 });
if (process.env.CSS) await page.addStyleTag({ content: process.env.CSS });
await page.locator(".bible-card").nth(0).click();
await page.waitForTimeout(1000);

const nodes = () =>
  page.evaluate(() => {
    const count = (sel) => {
      const el = document.querySelector(sel);
      return el ? el.querySelectorAll("*").length + 1 : 0;
    };
    return {
      page: document.querySelectorAll("*").length,
      list: count(".bible-list"),
      detail: count(".bible-editor"),
      references: count(".bible-references"),
      sidebar: count(".binder-sidebar, aside"),
      topbar: count("header"),
    };
  });
console.log("DOM nodes:", JSON.stringify(await nodes()));

const cdp = await context.newCDPSession(page);
async function traced(label, act) {
  await page.evaluate(() => {
    window.__commits.length = 0;
    // The list's cards whose DOM changed, and how many DOM changes the rest of the page saw.
    window.__changed = { cards: new Set(), elsewhere: 0 };
    window.__observer?.disconnect();
    window.__observer = new MutationObserver((records) => {
      for (const r of records) {
        const node = r.target.nodeType === 1 ? r.target : r.target.parentElement;
        const card = node?.closest(".bible-list > li");
        if (card) window.__changed.cards.add(card);
        else window.__changed.elsewhere++;
      }
    });
    window.__observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
  });
  const events = [];
  cdp.on("Tracing.dataCollected", ({ value }) => events.push(...value));
  const done = new Promise((r) => cdp.once("Tracing.tracingComplete", r));
  await cdp.send("Tracing.start", {
    categories: "devtools.timeline,disabled-by-default-devtools.timeline,blink,v8.execute",
    transferMode: "ReportEvents",
  });
  if (process.env.CPU) {
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
    await cdp.send("Profiler.start");
  }
  await act();
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 50))));
  const profile = process.env.CPU ? (await cdp.send("Profiler.stop")).profile : null;
  await cdp.send("Tracing.end");
  await done;
  cdp.removeAllListeners("Tracing.dataCollected");
  const sums = {};
  const detail = [];
  // Paint events by the element that owns the painted layer.
  const painted = {};
  for (const e of events) {
    if (e.ph !== "X" || !e.dur) continue;
    // Script, the rendering phases, hit testing and the observers of content-visibility.
    if (!/^(RunTask|FunctionCall|EventDispatch|Layerize|Commit|HitTest)$|Layout|Style|Paint|Intersection/.test(e.name)) continue;
    sums[e.name] = (sums[e.name] ?? 0) + e.dur / 1000;
    if (e.name === "Paint") {
      const owner = String(e.args?.data?.nodeName ?? "?").replace(/ class='([^' ]*)[^']*'/, ".$1");
      painted[owner] = (painted[owner] ?? 0) + 1;
    }
    if (e.name === "Layout") {
      const { dirtyObjects, totalObjects } = e.args?.beginData ?? {};
      detail.push(`Layout ${(e.dur / 1000).toFixed(1)} ms, ${dirtyObjects} of ${totalObjects} objects dirty`);
    }
  }
  const commits = await page.evaluate(() => window.__commits);
  const changed = await page.evaluate(() => ({ cards: window.__changed.cards.size, elsewhere: window.__changed.elsewhere }));
  console.log(`\n== ${label}`);
  for (const [k, v] of Object.entries(sums).sort((a, b) => b[1] - a[1]).slice(0, 14)) console.log(`  ${k}: ${v.toFixed(1)} ms`);
  console.log("  painted layers:", Object.entries(painted).sort((a, b) => b[1] - a[1]).slice(0, 8).map(([k, v]) => `${k}×${v}`).join(" "));
  for (const d of detail.slice(0, 8)) console.log("  ", d);
  if (profile) {
    // Self time of each function: its samples times the mean interval between samples.
    const step = (profile.endTime - profile.startTime) / 1000 / Math.max(1, profile.samples.length);
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    const self = {};
    for (const id of profile.samples) {
      // The page's own functions by name and line; Playwright's injected script and the browser's by name.
      const { functionName, lineNumber, url } = byId.get(id).callFrame;
      const where = /\/assets\//.test(url) ? `:${lineNumber + 1}` : url ? " (other script)" : "";
      const name = `${functionName || "(anonymous)"}${where}`;
      self[name] = (self[name] ?? 0) + step;
    }
    const top = Object.entries(self).sort((a, b) => b[1] - a[1]).slice(0, 25);
    console.log("  script by self time:", top.map(([k, v]) => `${k} ${v.toFixed(1)}`).join(", "));
  }
  console.log(`  DOM changes: ${changed.cards} list cards, ${changed.elsewhere} records elsewhere`);
  console.log(`  React commits: ${commits.length}`);
  for (const c of commits) {
    const top = Object.entries(c).sort((a, b) => b[1] - a[1]).slice(0, 12).map(([k, v]) => `${k}×${v}`).join(" ");
    console.log("   ", top);
  }
}

// The click goes to the card's centre found before the trace, so Playwright's
// own checks (hit tests, accessibility queries) stay out of it.
async function clickCard(index) {
  const card = page.locator(".bible-card").nth(index);
  await card.scrollIntoViewIfNeeded();
  const box = await card.boundingBox();
  return () => page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}
for (let r = 0; r < (process.env.LIST_ONLY ? 0 : 4); r++) {
  const index = r % 2 ? 0 : 1;
  await page.waitForTimeout(300);
  await traced(`choose entity ${index}`, await clickCard(index));
}
await page.getByRole("button", { name: "创作统计" }).click();
await page.locator(".story-bible").waitFor({ state: "detached" });
await page.waitForTimeout(300);
await traced("open the bible", async () => {
  await page.getByRole("button", { name: "设定库" }).click();
  await page.locator(".bible-card").nth(299).waitFor();
});
console.log("DOM nodes:", JSON.stringify(await nodes()));
await context.close();
await server.close();
await browser.close();
process.exit(0);
