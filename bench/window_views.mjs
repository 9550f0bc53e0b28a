// Views opened in the real window with the 3-million-character book of
// gen_large_project (folder project, 500 chapters), each the first time
// after the program started and, where a writer repeats it, again.
//
//   e2e/with-desktop node bench/window_views.mjs [build]
//
// Each is timed from the click to the painted frame that shows it, with
// three figures: "in page", until what it shows is in the page; "frames",
// until the second frame after that has begun (the frame that holds it was
// handed to the compositor); "painted", until the X server's picture of the
// window changed over what it shows (bench/x_changes grabs the window every
// few milliseconds). The longest gap between two frames meanwhile is given
// too. Timed:
//   - a switch from the open chapter to the 250th;
//   - the fast consistency check of a chapter, six clicks, the chapter
//     changed between them (the 249th and the 250th in turn), so that each
//     click's cards are a new picture;
//   - find of "的" in the open chapter (the session's first find), then
//     whole-book find of "的": from the term entered (bar open, whole book
//     on) until the counter shows the first matches, then until every
//     chapter has been searched (three rounds, each with the other case
//     option, so that no round finds the counts of the one before);
//   - the export centre: until the dialog and its preview are shown, then
//     until the counts of the whole book (made in slices behind it) are shown;
//   - split screen on, twice (turned off in between);
//   - "添加故事线" on the timeline, the first and a second.
// Targets: a chapter switch 150 ms; the export centre, split screen, the
// fast check and a new story line 200 ms; find's first results 500 ms, the
// first find with no frame over 100 ms.
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { join, resolve } from "node:path";
import { Driver, waitFor } from "../e2e/desktop/webdriver.mjs";
import { findWindows } from "../e2e/desktop/x11.mjs";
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
  // `holds` says the view is in the page; `shows` names what it shows, whose
  // box the painted frame must have changed.
  window.__measure = (click, holds, shows) => {
    window.__r = null;
    const t0 = performance.now();
    let longest = 0, last = t0;
    const frame = (now) => { longest = Math.max(longest, now - last); last = now; };
    const f = (now) => {
      frame(now);
      if (!holds()) return void requestAnimationFrame(f);
      const inPage = performance.now() - t0;
      requestAnimationFrame((a) => { frame(a); requestAnimationFrame((b) => {
        frame(b);
        const box = document.querySelector(shows)?.getBoundingClientRect();
        window.__r = { inPage, frames: performance.now() - t0, longest, clicked: performance.timeOrigin + t0, box: box && [box.left, box.top, box.width, box.height] };
      }); });
    };
    requestAnimationFrame(f);
    click();
  };
});
const X_CHANGES = join(build, "bench/x_changes");
const windowId = findWindows("Quillora")[0].id;
// The first change of the X picture, from when the view was in the page
// (`since`), that covers half of `box` (clipped to the window), or any
// change when there is no box.
function paintedAt(changes, since, box) {
  const [bx, by, bw, bh] = box ?? [0, 0, 0, 0];
  const x0 = Math.max(0, bx), y0 = Math.max(0, by), x1 = Math.min(1280, bx + bw), y1 = Math.min(820, by + bh);
  const area = Math.max(0, x1 - x0) * Math.max(0, y1 - y0);
  for (const [at, x, y, w, h] of changes) {
    if (at < since) continue;
    const overlap = Math.max(0, Math.min(x1, x + w) - Math.max(x0, x)) * Math.max(0, Math.min(y1, y + h) - Math.max(y0, y));
    if (area === 0 ? w * h > 0 : overlap >= area / 2) return at;
  }
  return null;
}
const figures = [];
async function timed(name, fn, { target, frameLimit, args = [] } = {}) {
  const watch = spawn(X_CHANGES, [windowId, "120"], { stdio: ["ignore", "pipe", "inherit"] });
  let text = "";
  watch.stdout.on("data", (d) => (text += d));
  await waitFor(() => text.includes("ready\n"), { what: "the X picture", interval: 10 });
  await driver.run(fn, ...args);
  await waitFor(() => driver.run(() => window.__r !== null), { what: name, timeout: 120000, interval: 50 });
  const { inPage, frames, longest, clicked, box } = await driver.run(() => window.__r);
  const changes = () => text.split("\n").slice(1).filter(Boolean).map((l) => l.split(" ").map(Number));
  let at = null;
  try {
    at = await waitFor(() => paintedAt(changes(), clicked + inPage, box), { what: `${name} painted`, timeout: 5000, interval: 20 });
  } catch {
    // reported below as not seen
  }
  watch.kill();
  const painted = at === null ? null : at - clicked;
  const load = readFileSync("/proc/loadavg", "utf8").split(" ")[0];
  const verdict = target === undefined ? "" : ` (target ${target} ms${frameLimit ? `, no frame over ${frameLimit} ms` : ""}: ${painted !== null && painted <= target && (!frameLimit || longest <= frameLimit) ? "met" : "missed"})`;
  console.log(
    `${name}: painted ${painted === null ? "not seen (no change of the picture over it within 5 s: the same as before?)" : `${painted.toFixed(0)} ms`}, frames ${frames.toFixed(0)} ms, in page ${inPage.toFixed(0)} ms, longest frame ${longest.toFixed(0)} ms, load ${load}${verdict}`,
  );
  figures.push({ name, painted, frames, inPage, longest, load });
}
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
// The fast consistency check ("极速体检") of the 250th and 249th chapters in
// turn (about 6,000 characters each) against the book's 300 entities, six
// clicks, each until the result line and every card it counts are shown.
await driver.run(() => document.querySelector(".view-switch > button").click());
await pause(1000);
// Chapter switches from the binder: the session's first, then another.
for (const chapter of ["第249章 ", "第250章 "]) {
  await timed(`switch to the chapter ${chapter.trim()}`, (c) =>
    window.__measure(
      () => [...document.querySelectorAll(".binder-row")].find((row) => row.textContent.includes(c))?.click(),
      () => document.querySelector(".manuscript-title")?.value.startsWith(c) && (document.querySelector(".editor-pane .ProseMirror")?.textContent.length ?? 0) > 1000,
      ".editor-pane .ProseMirror",
    ), { target: 150, args: [chapter] });
  await pause(1000);
}
await waitFor(() => driver.run(() => !!document.querySelector('[role="tab"][title="一致性与修订任务校对"]')), { what: "the consistency tab" });
await driver.run(() => document.querySelector('[role="tab"][title="一致性与修订任务校对"]').click());
await pause(3000);
const openChapter = async (c) => {
  await driver.run((name) => [...document.querySelectorAll(".binder-row")].find((row) => row.textContent.includes(name))?.click(), c);
  await waitFor(() => driver.run((name) => document.querySelector(".manuscript-title")?.value.startsWith(name), c), { what: c });
  await pause(1000);
};
for (let n = 1; n <= 6; n++) {
  if (n > 1) await openChapter(n % 2 === 0 ? "第249章 " : "第250章 ");
  await timed(`极速体检, click ${n}`, () =>
    window.__measure(
      () => [...document.querySelectorAll(".consistency-checks button")].find((b) => b.textContent === "🔍 极速体检").click(),
      () => {
        const found = /发现 (\d+) 个潜在冲突/.exec(document.querySelector(".consistency-success")?.textContent ?? "");
        return found !== null && document.querySelectorAll(".issue-card").length === Number(found[1]);
      },
      ".consistency-success",
    ), { target: 200 },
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
await timed("find 的 in the open chapter, the session's first marks -> counted", () => window.__measure(() => window.__findTerm("的"), () => window.__findCounter() !== "0/0", '[data-testid="find-counter"]'), { target: 500, frameLimit: 100 });
await driver.run(() => window.__findTerm(""));
await pause(1000);
await driver.run(() => document.querySelector('[title="整本书全局检索范围 (Global Search)"]').click());
for (const round of [1, 2, 3]) {
  await timed(`find 的 in the whole book (${round}) -> first matches counted`, () => window.__measure(() => window.__findTerm("的"), () => window.__findCounter() !== "0/0", '[data-testid="find-counter"]'), { target: 500 });
  await timed("  -> every chapter searched (from the first matches)", () => window.__measure(() => {}, () => window.__findDone(), '[data-testid="find-counter"]'));
  console.log(`  counter: ${await driver.run(() => window.__findCounter())}`);
  await driver.run(() => window.__findTerm(""));
  // Another case option makes the next round read every chapter again
  // rather than find their counts already made.
  await driver.run(() => document.querySelector('[title="区分大小写 (Case Sensitive)"]').click());
  await pause(1000);
}
await driver.run(() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
await pause(1000);
await timed("export centre open -> dialog and preview shown", () => window.__measure(() => { [...document.querySelectorAll("button")].find((b) => b.textContent.includes("文件 ▾")).click(); document.querySelector(".file-menu button").click(); }, () => !!document.querySelector(".export-preview"), ".export-center"), { target: 200 });
await timed("  -> counts of the whole book shown (from the dialog shown)", () => window.__measure(() => {}, () => /^\d+$/.test(document.querySelector('[data-stat="cjk"] strong')?.textContent ?? ""), '[data-stat="cjk"] strong'));
await driver.run(() => document.querySelector(".export-center .dialog-close").click());
await pause(1000);
for (const name of ["split screen on", "split screen on again"]) {
  await timed(name, () => window.__measure(() => document.querySelector('[title="分屏对照模式"]').click(), () => !!document.querySelector(".split-screen-container"), ".split-screen-container"), { target: 200 });
  await driver.run(() => document.querySelector('[title="分屏对照模式"]').click());
  await pause(1000);
}
await driver.run(() => document.querySelector(".view-switch .planning > button").click());
await driver.run(() => [...document.querySelectorAll(".planning-menu button")].find((b) => b.textContent.includes("时间轴")).click());
await waitFor(() => driver.run(() => !!document.querySelector(".timeline-add-thread")), { what: "timeline" });
await pause(2000);
for (const name of ["timeline: first 添加故事线", "timeline: second 添加故事线"]) {
  await timed(name, () => { const n = document.querySelectorAll(".timeline-thread-head").length; window.__measure(() => document.querySelector(".timeline-add-thread").click(), () => document.querySelectorAll(".timeline-thread-head").length === n + 1, ".timeline-thread-head:last-of-type"); }, { target: 200 });
  await pause(3000);
}
await driver.stop();
rmSync(work, { recursive: true, force: true });
process.exit(0);
