// Views opened in the real window with the 3-million-character book of
// gen_large_project (folder project, 500 chapters).
//
//   e2e/with-desktop node bench/window_views.mjs [build]
//
// Each is timed in the page from the click until what it shows is there,
// with the longest gap between two frames meanwhile:
//   - the fast consistency check of a chapter, six clicks;
//   - find of "的" in the open chapter (the session's first marks), then
//     whole-book find of "的": from the term entered (bar open, whole book
//     on) until the counter shows the first matches, then until every
//     chapter has been searched (three rounds, each with the other case
//     option, so that no round finds the counts of the one before);
//   - the export centre: until the dialog and its preview are shown, then
//     until the counts of the whole book (made in slices behind it) are shown;
//   - split screen on, twice (turned off in between);
//   - "添加故事线" on the timeline, the first and a second.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { join, resolve } from "node:path";
import { Driver, waitFor } from "../e2e/desktop/webdriver.mjs";
const build = resolve(process.argv[2] ?? "build");
const work = mkdtempSync("/tmp/vs-window.");
const dir = join(work, "full");
execFileSync(join(build, "bench/gen_large_project"), ["--out", dir], { stdio: "ignore" });
const projectId = JSON.parse(readFileSync(join(dir, "project.json"), "utf8")).id;
const home = mkdtempSync(join(work, "home."));
const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, ".local/share"), XDG_CONFIG_HOME: join(home, ".config") };
mkdirSync(env.XDG_DATA_HOME, { recursive: true });
mkdirSync(env.XDG_CONFIG_HOME, { recursive: true });
const driver = await Driver.start({ env });
await driver.newSessionOnceFree(join(build, "quillora"));
await waitFor(() => driver.run(() => document.querySelector(".app-shell") !== null), { what: "the workspace" });
await driver.run((root, id, d) => {
  localStorage.setItem("scrivetaidwel.data.root", root);
  localStorage.setItem("scrivetaidwel.data.root.confirmed", "true");
  localStorage.setItem("scrivetaidwel.onboarding.completed", "true");
  const project = { id, title: "", dirPath: d, updatedAt: "2000-01-01T00:00:00.000Z", binder: [], documents: [], selectedItemId: "ch-1" };
  localStorage.setItem("scrivetaidwel.mvp.library", JSON.stringify({ activeProjectId: id, projects: [project] }));
}, work, projectId, dir);
await driver.cmd("POST", "/refresh", {});
await waitFor(() => driver.run(() => (document.querySelector(".editor-pane .ProseMirror")?.textContent.length ?? 0) > 1000), { what: "loaded", timeout: 120000 });
await new Promise((r) => setTimeout(r, 3000));
await driver.run(() => {
  window.__measure = (click, holds) => {
    window.__r = null;
    const t0 = performance.now();
    let longest = 0, last = t0;
    const f = (now) => { longest = Math.max(longest, now - last); last = now; if (holds()) setTimeout(() => (window.__r = { ms: performance.now() - t0, longest })); else requestAnimationFrame(f); };
    requestAnimationFrame(f);
    click();
  };
});
async function timed(name, fn) {
  await driver.run(fn);
  await waitFor(() => driver.run(() => window.__r !== null), { what: name, timeout: 120000, interval: 50 });
  const { ms, longest } = await driver.run(() => window.__r);
  console.log(`${name}: ${ms.toFixed(0)} ms (longest frame meanwhile ${longest.toFixed(0)} ms)`);
}
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
// First, while the writing view is as opened: the fast consistency check ("极速体检") of the 250th chapter (about
// 6,000 characters) against the book's 300 entities, six clicks, each
// until the result line and every card it counts are shown.
await driver.run(() => document.querySelector(".view-switch > button").click());
await driver.run(() => [...document.querySelectorAll(".binder-row")].find((row) => row.textContent.includes("第250章 "))?.click());
await waitFor(() => driver.run(() => document.querySelector(".manuscript-title")?.value.startsWith("第250章 ")), { what: "the 250th chapter" });
await waitFor(() => driver.run(() => !!document.querySelector('[role="tab"][title="一致性与修订任务校对"]')), { what: "the consistency tab" });
await driver.run(() => document.querySelector('[role="tab"][title="一致性与修订任务校对"]').click());
await pause(3000);
for (let n = 1; n <= 6; n++) {
  await timed(`极速体检, click ${n}`, () =>
    window.__measure(
      () => [...document.querySelectorAll(".consistency-checks button")].find((b) => b.textContent === "🔍 极速体检").click(),
      () => {
        const found = /发现 (\d+) 个潜在冲突/.exec(document.querySelector(".consistency-success")?.textContent ?? "");
        return found !== null && document.querySelectorAll(".issue-card").length === Number(found[1]);
      },
    ),
  );
  await pause(1000);
}
console.log(`  (${await driver.run(() => document.querySelectorAll(".issue-card").length)} cards shown)`);
// Whole-book find: the bar opened by its key and the whole book chosen
// first, then the term typed, as a writer would after the first time.
await driver.run(() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "f", ctrlKey: true })));
await waitFor(() => driver.run(() => !!document.querySelector(".find-replace-bar")), { what: "the find bar" });
await driver.run(() => {
  window.__findCounter = () => document.querySelector('[data-testid="find-counter"]')?.textContent ?? "";
  window.__findDone = () => window.__findCounter() !== "0/0" && !document.querySelector(".find-progress");
  window.__findTerm = (term) => {
    const field = document.querySelector(".find-replace-bar input");
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, term);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  };
});
// The first marks of a session cost the window a slow first frame, whole
// book or not: timed on its own in the open chapter, so that the rounds
// below time the whole-book search.
await timed("find 的 in the open chapter, the session's first marks -> counted", () => window.__measure(() => window.__findTerm("的"), () => window.__findCounter() !== "0/0"));
await driver.run(() => window.__findTerm(""));
await pause(1000);
await driver.run(() => document.querySelector('[title="整本书全局检索范围 (Global Search)"]').click());
for (const round of [1, 2, 3]) {
  await timed(`find 的 in the whole book (${round}) -> first matches counted`, () => window.__measure(() => window.__findTerm("的"), () => window.__findCounter() !== "0/0"));
  await timed("  -> every chapter searched (from the first matches)", () => window.__measure(() => {}, () => window.__findDone()));
  console.log(`  counter: ${await driver.run(() => window.__findCounter())}`);
  await driver.run(() => window.__findTerm(""));
  // Another case option makes the next round read every chapter again
  // rather than find their counts already made.
  await driver.run(() => document.querySelector('[title="区分大小写 (Case Sensitive)"]').click());
  await pause(1000);
}
await driver.run(() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
await pause(1000);
await timed("export centre open -> dialog and preview shown", () => window.__measure(() => { [...document.querySelectorAll("button")].find((b) => b.textContent.includes("文件 ▾")).click(); document.querySelector(".file-menu button").click(); }, () => !!document.querySelector(".export-preview")));
await timed("  -> counts of the whole book shown (from the dialog shown)", () => window.__measure(() => {}, () => /^\d+$/.test(document.querySelector('[data-stat="cjk"] strong')?.textContent ?? "")));
await driver.run(() => document.querySelector(".export-center .dialog-close").click());
await pause(1000);
for (const name of ["split screen on", "split screen on again"]) {
  await timed(name, () => window.__measure(() => document.querySelector('[title="分屏对照模式"]').click(), () => !!document.querySelector(".split-screen-container")));
  await driver.run(() => document.querySelector('[title="分屏对照模式"]').click());
  await pause(1000);
}
await driver.run(() => document.querySelector(".view-switch .planning > button").click());
await driver.run(() => [...document.querySelectorAll(".planning-menu button")].find((b) => b.textContent.includes("时间轴")).click());
await waitFor(() => driver.run(() => !!document.querySelector(".timeline-add-thread")), { what: "timeline" });
await pause(2000);
for (const name of ["timeline: first 添加故事线", "timeline: second 添加故事线"]) {
  await timed(name, () => { const n = document.querySelectorAll(".timeline-thread-head").length; window.__measure(() => document.querySelector(".timeline-add-thread").click(), () => document.querySelectorAll(".timeline-thread-head").length === n + 1); });
  await pause(3000);
}
await driver.stop();
rmSync(work, { recursive: true, force: true });
process.exit(0);
