// First render of the timeline and the writing tracker after the view
// switch, with the benchmark's 3-million-character project (580 binder
// items) loaded through a fake desktop shell, in headless Chromium.
//
//   node bench/timeline_tracker_render.mjs [build]     (from the repository root)
//
// The project comes from build/bench/gen_large_project; the bench gives
// every chapter a card on each of three threads and a year of daily counts.
// For each view it switches 15 times (from the writing view) and measures,
// beside a switch to the story bible (its list and the first entity's
// references over the book) for comparison, in the page: click -> the first task after the next frame, by when React
// has committed the view and the browser has laid it out and painted.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { REPO, openApp } from "../e2e/browser/harness.mjs";

const ROUNDS = 15;
const build = path.resolve(REPO, process.argv[2] ?? "build");
const DIR = "/srv/novels/bench";

const tmp = mkdtempSync(path.join(os.tmpdir(), "quillora-views-"));
const jsonFile = path.join(tmp, "project.json");
execFileSync(path.join(build, "bench/gen_large_project"), ["--json", jsonFile]);
const project = JSON.parse(readFileSync(jsonFile, "utf8"));
rmSync(tmp, { recursive: true, force: true });

const threads = [
  { id: "main-plot", name: "主线脉络", color: "#1d6b6a" },
  { id: "sub-romance", name: "情感副线", color: "#8f3151" },
  { id: "sub-mystery", name: "悬疑解密", color: "#b7791f" },
];
for (const item of project.binder) {
  if (item.type !== "chapter") continue;
  const metadata = JSON.parse(item.metadataJson || "{}");
  metadata.timelineCards = Object.fromEntries(threads.map((t) => [t.id, `${item.title}在${t.name}上的进展。`]));
  item.metadataJson = JSON.stringify(metadata);
}
const dailyWordCounts = {};
for (let d = new Date(2025, 0, 1); d < new Date(2026, 0, 1); d = new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1)) {
  const key = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
  dailyWordCounts[key] = (d.getDate() * 397) % 4200;
}
const manuscriptChars = project.documents.reduce((sum, d) => sum + d.content.length, 0);
// The folder keeps the threads and the daily counts with the rest of the
// project, and what it gives back is what the workspace shows.
Object.assign(project, { timelineThreads: threads, dailyWordCounts });
const loaded = JSON.stringify(project);
const stub = { ...project, binder: [], documents: [], snapshots: [], storyEntities: [], dirPath: DIR };

const app = await openApp({
  bridge: {
    get_default_projects_root: "/srv/novels",
    prepare_data_root: ({ rootDir }) => rootDir,
    load_project: () => loaded,
    save_project: null,
    backup_project: null,
    search_project: [],
  },
  storage: {
    "scrivetaidwel.mvp.library": JSON.stringify({ activeProjectId: project.id, projects: [stub] }),
    "scrivetaidwel.data.root": "/srv/novels",
    "scrivetaidwel.data.root.confirmed": "true",
  },
});
const { page } = app;
await page.locator(".binder-sidebar").getByText(project.binder.find((i) => i.type === "chapter").title).first().waitFor({ timeout: 60_000 });

await page.evaluate(() => {
  window.__viewBench = { samples: [] };
  document.addEventListener(
    "click",
    (event) => {
      const target = event.target.closest("[data-bench]");
      if (!target) return;
      const t0 = performance.now();
      const selector = target.dataset.bench;
      requestAnimationFrame(() =>
        setTimeout(() => {
          window.__viewBench.samples.push({ view: selector, ms: performance.now() - t0, shown: !!document.querySelector(selector) });
        }, 0),
      );
    },
    true,
  );
});

async function switchTo(view) {
  await page.getByRole("button", { name: "稿件" }).click();
  await page.locator(".editor-pane .ProseMirror, .editor-pane textarea").first().waitFor();
  let button;
  if (view === "timeline") {
    await page.getByRole("button", { name: "大纲规划" }).click();
    button = page.locator(".planning-menu").getByRole("button", { name: "时间轴" });
  } else {
    button = page.getByRole("button", { name: view === "tracker" ? "创作统计" : "设定库" });
  }
  const selector = { timeline: ".timeline-view", tracker: ".tracker-view", bible: '[data-view="bible"]' }[view];
  await button.evaluate((el, s) => (el.dataset.bench = s), selector);
  const before = await page.evaluate(() => window.__viewBench.samples.length);
  await button.click();
  await page.waitForFunction((n) => window.__viewBench.samples.length > n, before);
}

for (let round = 0; round < ROUNDS; round++) {
  await switchTo("timeline");
  await switchTo("tracker");
  await switchTo("bible");
}
const samples = await page.evaluate(() => window.__viewBench.samples);
const rows = await page.evaluate(() => document.querySelectorAll(".timeline-grid").length);
await switchTo("timeline");
const timelineRows = await page.locator(".timeline-grid tr[data-item-id]").count();
const cards = await page.locator(".timeline-card-text").count();

const fmt = (x) => x.toFixed(1);
const summary = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
  return `p50 ${fmt(at(50))} ms, p95 ${fmt(at(95))} ms, max ${fmt(sorted.at(-1))} ms`;
};
console.log(`project: ${manuscriptChars.toLocaleString("en")} manuscript characters, ${project.binder.length} binder items`);
console.log(`timeline: ${timelineRows} of ${project.binder.filter((i) => i.type === "chapter" || i.type === "scene").length} rows rendered right after the switch (the rest as the grid scrolls near them), ${cards} cards shown`);
const views = [
  ["timeline", ".timeline-view"],
  ["tracker", ".tracker-view"],
  ["the story bible (its list and the first entity's references)", '[data-view="bible"]'],
];
for (const [name, selector] of views) {
  const mine = samples.filter((s) => s.view === selector);
  if (mine.some((s) => !s.shown)) console.log(`${name}: the view was missing after the frame in some rounds`);
  console.log(`switch to ${name} -> first frame: ${summary(mine.map((s) => s.ms))} (${mine.length} switches)`);
}
if (rows !== 0) console.log("note: the timeline grid was still present while the tracker showed");
if (app.consoleErrors.length) console.log("page errors:", app.consoleErrors);
await app.close();
process.exit(0);
