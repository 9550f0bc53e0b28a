// The window holds its frame with the generated 500-chapter book open: the
// top bar stays, the binder, the centre and the inspector scroll on their
// own, nothing floats over an open dialog, and the narrow window reads in
// full. Screenshots of every view at 1280 x 820 and 1920 x 1080 are kept
// under test-output/desktop/window-frame/.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { waitFor } from "./webdriver.mjs";
import { controlsOutOfReach } from "../reach.mjs";
import { makeBigBook } from "./soak.mjs";
import { clickButton, confirmDataRoot, dataRootDialog, freshHome, startProgram, showView } from "./workspace.mjs";

const OUTPUT = join(import.meta.dirname, "../../test-output/desktop/window-frame");
const SIZES = [
  [1280, 820],
  [1920, 1080],
];
const LIBRARY = "scrivetaidwel.mvp.library";
// Older than the folder, so the folder's state is what the workspace shows.
const LONG_AGO = "2000-01-01T00:00:00.000Z";

let book;
let home;
let driver;

before(async () => {
  book = makeBigBook();
  const fresh = freshHome();
  home = fresh.home;
  driver = await startProgram(fresh.env, { keepGuide: true });
  await driver.cmd("POST", "/timeouts", { script: 120000 });
});

after(async () => {
  await driver?.stop();
  if (home) rmSync(home, { recursive: true, force: true });
  if (book) rmSync(book.root, { recursive: true, force: true });
});

async function screenshot(name) {
  // Rows drawn on scroll and the last layout come first: two frames of the
  // page, then the task after them, where what those frames set off is done.
  // The shot is drawn from the page as it then is.
  await driver.runAsync(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 0)))));
  const png = await driver.cmd("GET", "/screenshot");
  mkdirSync(OUTPUT, { recursive: true });
  writeFileSync(join(OUTPUT, `${name}.png`), Buffer.from(png, "base64"));
}

async function resize([width, height]) {
  await driver.cmd("POST", "/window/rect", { width, height });
  await waitFor(() => driver.run((w) => window.innerWidth === w, width), { what: `a window ${width} wide` });
}

// Every floating element that is shown and meets an open modal dialog must
// lie beneath it: at the middle of their overlap the dialog is on top.
const floatersOverDialogs = () =>
  driver.run(() => {
    const FLOATING = ".selection-bubble, .mark-popover, .mention-menu, .download-notice, .binder-menu, .top-menu, .search-results, .back-to-top.is-visible, .zen-dock, .storage-warning";
    const dialogs = [...document.querySelectorAll('[role="dialog"][aria-modal="true"]')].filter((d) => d.getBoundingClientRect().width > 0);
    const found = [];
    for (const el of document.querySelectorAll(FLOATING)) {
      const f = el.getBoundingClientRect();
      if (f.width === 0 || getComputedStyle(el).visibility === "hidden") continue;
      for (const d of dialogs) {
        const r = d.getBoundingClientRect();
        const left = Math.max(f.left, r.left), right = Math.min(f.right, r.right);
        const top = Math.max(f.top, r.top), bottom = Math.min(f.bottom, r.bottom);
        if (right <= left || bottom <= top) continue;
        const hit = document.elementFromPoint((left + right) / 2, (top + bottom) / 2);
        if (!d.contains(hit)) found.push(`${el.className} over ${d.getAttribute("aria-label") ?? d.className}`);
      }
    }
    return found;
  });

const frame = () =>
  driver.run(() => {
    const top = document.querySelector(".top-bar").getBoundingClientRect();
    const scroller = document.scrollingElement;
    return { topBarTop: top.top, topBarBottom: top.bottom, pageScroll: scroller.scrollTop, pageHeight: scroller.scrollHeight, window: innerHeight };
  });

test("first start: the data-root choice alone, then the guide", { timeout: 120000 }, async () => {
  await dataRootDialog(driver);
  for (const size of SIZES) {
    await resize(size);
    assert.equal(await driver.run(() => document.querySelector(".guide-card") === null), true, "no guide under the data-root dialog");
    assert.deepEqual(await floatersOverDialogs(), []);
    await screenshot(`first-start-data-root-${size[0]}`);
  }
  await confirmDataRoot(driver);
  await waitFor(() => driver.run(() => document.querySelector(".guide-card") !== null), { what: "the guide after the data root" });
  await screenshot(`first-start-guide-${SIZES[1][0]}`);
  assert.ok(await driver.run(() => document.querySelector('button[aria-label="关闭新手向导"]').click() ?? true));
});

test("the generated book in every view at two window sizes", { timeout: 600000 }, async (t) => {
  // The book's folder becomes the library's one project.
  await driver.run(
    (big, key, longAgo) => {
      localStorage.setItem(key, JSON.stringify({ activeProjectId: big.id, projects: [{ id: big.id, title: big.title, dirPath: big.dirPath, updatedAt: longAgo }] }));
      localStorage.setItem("scrivetaidwel.onboarding.completed", "true");
    },
    book.big,
    LIBRARY,
    LONG_AGO,
  );
  await driver.cmd("POST", "/refresh", {});
  await waitFor(() => driver.run(() => document.querySelectorAll(".binder-row").length > 500), { what: "the book's binder", timeout: 120000 });
  await waitFor(() => driver.run(() => document.querySelector(".editor-pane .ProseMirror")?.textContent.length > 1000), {
    what: "the first chapter",
    timeout: 60000,
  });

  await t.test("writing at the end of a long chapter: the top bar stays, binder and centre scroll apart", async () => {
    for (const size of SIZES) {
      await resize(size);
      const ends = await driver.run(() => {
        const text = document.querySelector(".editor-pane .manuscript-scroll");
        text.scrollTop = text.scrollHeight;
        return { text: text.scrollTop, binder: document.querySelector(".binder-sidebar").scrollTop };
      });
      assert.ok(ends.text > 1000, `the chapter scrolled inside its region (${ends.text})`);
      // The scroll's handlers and the layout after them: two frames.
      await driver.runAsync(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      const f = await frame();
      assert.equal(f.topBarTop, 0, "the top bar's top after scrolling the editor to its end");
      assert.equal(f.pageScroll, 0, "the page itself does not scroll");
      assert.ok(f.pageHeight <= f.window, `the page is no taller than the window (${f.pageHeight} > ${f.window})`);
      assert.equal(ends.binder, 0, "the binder stayed where it was");
      // The header with the save state is still under the top bar.
      const header = await driver.run(() => document.querySelector(".editor-pane .manuscript-header").getBoundingClientRect().top);
      assert.ok(header >= f.topBarBottom, "the manuscript's header stays in view");
      await screenshot(`write-end-of-chapter-${size[0]}`);

      const binder = await driver.run(() => {
        const side = document.querySelector(".binder-sidebar");
        const text = document.querySelector(".editor-pane .manuscript-scroll");
        const before = text.scrollTop;
        side.scrollTop = side.scrollHeight;
        return { binder: side.scrollTop, textBefore: before, textAfter: text.scrollTop, top: document.querySelector(".top-bar").getBoundingClientRect().top };
      });
      assert.ok(binder.binder > 1000, `the 580-row binder scrolls in its region (${binder.binder})`);
      assert.equal(binder.textAfter, binder.textBefore, "the centre did not move with the binder");
      assert.equal(binder.top, 0);
      await screenshot(`write-binder-at-end-${size[0]}`);
      await driver.run(() => {
        document.querySelector(".binder-sidebar").scrollTop = 0;
      });
    }
  });

  await t.test("the board and the outline table scroll in the centre; the bulk bar reads in one piece", async () => {
    for (const size of SIZES) {
      await resize(size);
      await showView(driver, "剧情板");
      await waitFor(() => driver.run(() => document.querySelectorAll(".plot-card").length > 100), { what: "the board's cards" });
      const board = await driver.run(() => {
        const region = document.querySelector(".view-scroll");
        const start = region.scrollTop;
        region.scrollTop = region.scrollHeight;
        return { start, end: region.scrollTop, binder: document.querySelector(".binder-sidebar").scrollTop };
      });
      assert.equal(board.start, 0, "the board starts at its top");
      assert.ok(board.end > 1000, "the board scrolls in the centre");
      assert.equal(board.binder, 0);
      assert.equal((await frame()).topBarTop, 0);
      await screenshot(`board-${size[0]}`);

      await showView(driver, "大纲表");
      await waitFor(() => driver.run(() => document.querySelectorAll(".outline-row").length > 3), { what: "the outline rows" });
      assert.equal(await driver.run(() => document.querySelector(".view-scroll").scrollTop), 0, "the table starts at its top");
      await driver.run(() => {
        for (const tick of [...document.querySelectorAll(".outline-row .tick-cell input")].slice(0, 3)) tick.click();
      });
      await waitFor(() => driver.run(() => document.querySelector(".bulk-bar") !== null), { what: "the bulk bar" });
      const bar = await driver.run(() => {
        const r = document.querySelector(".bulk-bar").getBoundingClientRect();
        const buttons = [...document.querySelectorAll(".bulk-bar button")].map((b) => ({ text: b.textContent.trim(), h: b.getBoundingClientRect().height }));
        return { bottom: r.bottom, window: innerHeight, buttons };
      });
      assert.ok(bar.bottom <= bar.window, `the bulk bar is in view (${bar.bottom} > ${bar.window})`);
      for (const b of bar.buttons) assert.ok(b.h < 34, `"${b.text}" keeps to one line (${b.h} px)`);
      const scrolled = await driver.run(() => {
        const table = document.querySelector(".outline-scroller");
        table.scrollTop = table.scrollHeight;
        const h = (sel) => Math.round(document.querySelector(sel).getBoundingClientRect().height);
        return { top: table.scrollTop, sizes: [h(".view-scroll"), h(".outliner"), h(".outline-scroller"), table.scrollHeight] };
      });
      await screenshot(`outline-${size[0]}`);
      assert.ok(scrolled.top > 1000, `the table scrolls in its own region (${JSON.stringify(scrolled)})`);
      assert.equal((await frame()).topBarTop, 0);
      await driver.run(() => {
        for (const tick of document.querySelectorAll(".outline-row.selected .tick-cell input")) tick.click();
      });
    }
  });

  await t.test("the timeline and the tracker", async () => {
    for (const size of SIZES) {
      await resize(size);
      await showView(driver, "时间轴");
      await waitFor(() => driver.run(() => document.querySelector(".timeline-view") !== null), { what: "the timeline" });
      await screenshot(`timeline-${size[0]}`);
      await showView(driver, "创作统计");
      await waitFor(() => driver.run(() => document.querySelectorAll(".tracker-bar-label").length === 7), { what: "the tracker" });
      const labels = await driver.run(() => [...document.querySelectorAll(".tracker-bar-label")].map((l) => l.getBoundingClientRect()).map((r) => [r.left, r.right]));
      for (let i = 1; i < labels.length; i++) assert.ok(labels[i][0] >= labels[i - 1][1], `day labels ${i} and ${i + 1} stand apart`);
      await screenshot(`tracker-${size[0]}`);
    }
  });

  await t.test("the bible: a new character is shown and chosen; its references show chapter titles", async () => {
    await resize(SIZES[0]);
    await showView(driver, "设定库");
    await waitFor(() => driver.run(() => document.querySelectorAll(".bible-card").length >= 300), { what: "the bible's cards" });
    assert.ok(await clickButton(driver, "新角色"));
    // Within a few frames the new card is chosen and in the list's view.
    const placed = () =>
      driver.run(() => {
        const cards = document.querySelectorAll(".bible-card");
        const active = document.querySelector(".bible-card.active");
        const list = document.querySelector(".bible-list");
        const l = list.getBoundingClientRect();
        const c = active?.getBoundingClientRect();
        return {
          last: active !== null && active === cards[cards.length - 1],
          inView: c !== undefined && c.top >= l.top - 1 && c.bottom <= l.bottom + 1,
          where: [l.top, l.bottom, c?.top, c?.bottom, list.scrollTop],
          name: document.querySelector(".bible-name")?.value,
        };
      });
    let created = await placed();
    for (const stop = Date.now() + 5000; !(created.last && created.inView) && Date.now() < stop; created = await placed()) {
      await new Promise((r) => setTimeout(r, 100));
    }
    await screenshot("bible-new-character-1280");
    assert.ok(created.last, "the new character is chosen");
    assert.ok(created.inView, `the new card is in the list's view (list top, bottom, card top, bottom, scroll: ${created.where})`);
    assert.equal(created.name, "新角色");
    // A name every chapter holds: the reference rows fill.
    await driver.run(() => {
      const input = document.querySelector(".bible-name");
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "的");
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await waitFor(() => driver.run(() => document.querySelectorAll(".bible-occurrence").length > 10), { what: "the reference rows", timeout: 60000 });
    for (const size of SIZES) {
      await resize(size);
      const row = await driver.run(() => {
        const title = document.querySelector(".bible-occurrence-title");
        return { width: title.getBoundingClientRect().width, text: title.textContent, full: title.scrollWidth <= title.clientWidth + 1 };
      });
      assert.match(row.text, /第\d+章/);
      assert.ok(row.width >= 100, `the chapter title has room (${row.width} px)`);
      assert.ok(row.full, `the title "${row.text}" reads in full`);
      const editor = await driver.run(() => document.querySelector(".bible-editor").getBoundingClientRect().width);
      assert.ok(editor >= 320, `the editor column is wide enough (${editor} px)`);
      await screenshot(`bible-${size[0]}`);
      await driver.run(() => document.querySelector(".bible-references").scrollIntoView({ block: "start" }));
      await screenshot(`bible-references-${size[0]}`);
    }
  });

  await t.test("split screen: a compact manuscript half", async () => {
    for (const size of SIZES) {
      await resize(size);
      await driver.run(() => document.querySelector('button[title="分屏对照模式"]').click());
      await waitFor(() => driver.run(() => document.querySelector(".split-pane .ProseMirror") !== null), { what: "the split halves" });
      const side = await driver.run(() => getComputedStyle(document.querySelector(".split-pane .ProseMirror")).paddingLeft);
      assert.equal(side, "16px");
      assert.deepEqual(await driver.run(controlsOutOfReach, ".split-pane-left"), [], "every tool of the half in reach");
      assert.equal((await frame()).topBarTop, 0);
      await screenshot(`split-${size[0]}`);
      await driver.run(() => document.querySelector('button[title="分屏对照模式"]').click());
      await waitFor(() => driver.run(() => document.querySelector(".split-pane") === null), { what: "split screen off" });
    }
  });

  await t.test("the inspector with 15 snapshots scrolls in its own column", async () => {
    await showView(driver, "稿件");
    await driver.run(() => {
      if (!document.querySelector(".inspector-slot")) document.querySelector('button[title="切换检查器"]').click();
    });
    for (let i = 0; i < 13; i++) await driver.run(() => document.querySelector('button[title="创建当前章节快照"]').click());
    await driver.run(() => [...document.querySelectorAll(".inspector-tabs button")].find((b) => b.textContent.includes("历史")).click());
    for (const size of SIZES) {
      await resize(size);
      const column = await driver.run(() => {
        const slot = document.querySelector(".inspector-slot");
        slot.scrollTop = slot.scrollHeight;
        const restores = [...slot.querySelectorAll("button")].filter((b) => b.textContent.trim() === "恢复正文");
        return { scrolled: slot.scrollTop, snapshots: restores.length };
      });
      assert.equal(column.snapshots, 15);
      assert.ok(column.scrolled > 300, `the list scrolls in the inspector (${column.scrolled})`);
      const f = await frame();
      assert.equal(f.topBarTop, 0, "the top bar stays over a long inspector list");
      assert.equal(f.pageScroll, 0);
      await screenshot(`inspector-snapshots-${size[0]}`);
    }
  });

  await t.test("the export centre with its notice beside it", async () => {
    for (const size of SIZES) {
      await resize(size);
      await driver.run(() => {
        document.querySelector('button[title="备份与导出项目文件"]').click();
        [...document.querySelectorAll(".top-menu button")].find((b) => b.textContent.includes("稿件编译导出中心")).click();
      });
      await waitFor(() => driver.run(() => document.querySelector(".export-center") !== null), { what: "the export centre" });
      await driver.run(() =>
        window.dispatchEvent(
          new CustomEvent("quillora-download", { detail: { path: "/root/下载/基准长篇_全书_2026-12-17_导出稿件_附带章节目录与作者信息.txt", ok: true } }),
        ),
      );
      await waitFor(() => driver.run(() => document.querySelector(".download-notice") !== null), { what: "the notice" });
      // The notice and the dialog where they come to rest.
      await waitFor(
        () =>
          driver.run(() =>
            [".download-notice", ".export-center"].every((c) => document.querySelector(c).getAnimations({ subtree: true }).every((a) => a.playState !== "running")),
          ),
        { what: "the notice and the dialog to settle", interval: 20 },
      );
      assert.deepEqual(await floatersOverDialogs(), [], "nothing floats over the export centre");
      const apart = await driver.run(() => {
        const n = document.querySelector(".download-notice").getBoundingClientRect();
        const d = document.querySelector(".export-center").getBoundingClientRect();
        return n.right <= d.left || n.left >= d.right || n.bottom <= d.top || n.top >= d.bottom;
      });
      assert.ok(apart, "the notice stands beside the dialog");
      await screenshot(`export-centre-notice-${size[0]}`);
      await driver.run(() => {
        document.querySelector('.export-center .dialog-close[aria-label="关闭"]').click();
        document.querySelector(".download-notice-close").click();
      });
      await waitFor(() => driver.run(() => document.querySelector(".export-center") === null), { what: "the export centre to close" });
    }
  });
});
