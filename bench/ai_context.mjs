// The assistant's context over a 3-million-character project, in headless
// Chromium, and the page while a request is out.
//
//   node bench/ai_context.mjs            (from the repository root, after the front end is built)
//
// 1. buildAiContext for the last chapter of a 500-chapter book (3 million
//    characters, 300 story entities), the earlier synopses long enough that
//    the budget trims them: the first call, median and worst of 30 runs.
// 2. The summary trimming alone for 250 to 4,000 earlier chapters, to show
//    that it grows linearly.
// 3. The workspace with the fake provider holding its reply back 2 s: the
//    longest gap between animation frames while the request is out.
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { REPO, openApp, sharedBrowser } from "../e2e/browser/harness.mjs";
import { bundleModule } from "./bundle_module.mjs";
import { startFakeProvider } from "../e2e/fake-provider.mjs";

const OUT = path.join(REPO, "test-output/bench");

const bundleContextModule = () => bundleModule("model/aiContext.ts", "AiContextBench");

async function measureInPage(code) {
  const browser = await sharedBrowser();
  const page = await browser.newPage();
  await page.setContent("<!doctype html><title>bench</title>");
  await page.addScriptTag({ content: code });
  return page.evaluate(async () => {
    const { buildAiContext, fitSummaries } = window.AiContextBench;
    const hanzi = "的一是了我不人在他有这个上们来到时大地为子中你说生国年着就那和要她出也得里后自以会家可下而过天去能对小多然于心学么";
    let state = 7;
    // Joined from an array: flat strings, as a project read from JSON holds,
    // not the millions of rope nodes that appending one character at a time leaves.
    const prose = (n) => {
      const out = new Array(n);
      for (let i = 0; i < n; i++) {
        state = (state * 1103515245 + 12345) & 0x7fffffff;
        out[i] = hanzi[state % hanzi.length];
      }
      return out.join("");
    };
    const stamp = "2026-01-01T00:00:00.000Z";
    const item = (id, parentId, type, sortOrder, synopsis = "") => ({
      id, parentId, type, title: id, synopsis, status: "draft", targetWordCount: 0, sortOrder,
      projectId: "b", includeInCompile: true, metadataJson: "{}", createdAt: stamp, updatedAt: stamp,
    });
    const binder = [];
    const documents = [];
    let n = 0;
    for (let v = 1; v <= 10; v++) {
      binder.push(item(`vol-${v}`, null, "volume", v));
      for (let c = 1; c <= 50; c++) {
        n++;
        binder.push(item(`ch-${n}`, `vol-${v}`, "chapter", c, prose(80)));
        documents.push({ id: `d-${n}`, binderItemId: `ch-${n}`, content: "<p>" + prose(6000) + "</p>" });
      }
    }
    const entities = Array.from({ length: 300 }, (_, k) => ({
      id: `e-${k}`, type: ["character", "location", "organization", "term"][k % 4], name: `人物${k}`, aliases: [`别名${k}`, " "],
      description: "", fields: {},
    }));
    const last = binder[binder.length - 1];
    const content = documents[documents.length - 1].content + "人物12与别名40";
    // The book is loaded long before a task is asked: let the collector
    // clear away what generating it left, as it has in the real page.
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const times = [];
    let ctx;
    for (let i = 0; i < 30; i++) {
      const t0 = performance.now();
      ctx = buildAiContext({
        item: last, content, selectedText: "", entities, binder, allowSendBody: true,
        globalOutline: prose(2000), worldRules: prose(2000), mainPlotline: prose(1000),
      });
      times.push(performance.now() - t0);
    }
    const firstMs = times[0];
    const order = times.map((t) => Math.round(t * 10) / 10);
    times.sort((a, b) => a - b);
    const trimming = [250, 500, 1000, 2000, 4000].map((count) => {
      const lines = Array.from({ length: count }, (_, i) => "📖 《第" + i + "章》：" + prose(80));
      const runs = [];
      for (let r = 0; r < 20; r++) {
        const t0 = performance.now();
        // Everything but the newest line's worth is already taken: the loop runs to the end.
        fitSummaries(lines, 11_800, 12_000);
        runs.push(performance.now() - t0);
      }
      runs.sort((a, b) => a - b);
      return { earlierChapters: count, medianMs: runs[10] };
    });
    return {
      bookCharacters: documents.reduce((sum, d) => sum + d.content.length, 0),
      // The first call also compiles the code it runs; the page makes it once for the context pills.
      runsInOrderMs: order,
      buildAiContext: { firstCallMs: firstMs, medianMs: times[15], worstMs: times[29], runs: 30 },
      keptSummaryNote: ctx.previousSummaries.slice(ctx.previousSummaries.lastIndexOf("\n") + 1),
      related: ctx.relatedCharacters.length + ctx.relatedLocations.length + ctx.relatedTerms.length,
      trimming,
    };
  });
}

async function measureWhileWaiting() {
  const provider = await startFakeProvider();
  const settings = { provider: "local", apiEndpoint: `${provider.url}/v1/chat/completions`, allowSendBody: true };
  const app = await openApp({
    storage: { "scrivetaidwel.ai.settings": JSON.stringify(settings), "scrivetaidwel.inspector.activeTab": "ai" },
  });
  try {
    const { page } = app;
    await page.locator(".assistant-panel").waitFor();
    provider.script({ text: "好", delayMs: 2000 });
    await page.evaluate(() => {
      window.__gaps = [];
      let last = performance.now();
      const tick = (now) => {
        window.__gaps.push(now - last);
        last = now;
        if (window.__gaps.length < 10_000) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    await page.getByRole("button", { name: "续写建议" }).click();
    await page.locator('.assistant-panel [role="status"]').waitFor();
    await page.evaluate(() => (window.__gaps.length = 0));
    await page.locator('.assistant-panel [role="status"]').waitFor({ state: "detached", timeout: 10_000 });
    const gaps = await page.evaluate(() => window.__gaps.slice());
    gaps.sort((a, b) => a - b);
    return { frames: gaps.length, medianFrameGapMs: gaps[Math.floor(gaps.length / 2)], longestFrameGapMs: gaps[gaps.length - 1] };
  } finally {
    await app.close();
    await provider.close();
  }
}

const code = await bundleContextModule();
const context = await measureInPage(code);
const waiting = await measureWhileWaiting();
const result = { ...context, whileWaiting: waiting };
mkdirSync(OUT, { recursive: true });
writeFileSync(path.join(OUT, "ai_context.json"), JSON.stringify(result, null, 2));
console.log(JSON.stringify(result, null, 2));
process.exit(0);
