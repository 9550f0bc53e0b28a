// In the real window: what the writer types reaches the chapter's file and
// the full-text search as typed, and a JSON backup download ends with a
// notice in the page naming the file it was saved to.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { waitFor } from "./webdriver.mjs";
import { bodyText, confirmDataRoot, createProject, dataRootDialog, freshHome, markdownFiles, startProgram, typeIntoChapter } from "./workspace.mjs";

const SHOTS = join(process.cwd(), "test-output/desktop");
const LINE = "\u3000\u3000他在AT&T上班，1=1。";
const invoke = (driver, name, args) => driver.runAsync((n, a) => window.__QUILLORA__.invoke(n, a), name, args);

async function screenshot(driver, name) {
  mkdirSync(SHOTS, { recursive: true });
  // Two frames, so the window shows what the page now holds.
  await driver.runAsync(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 300)))));
  writeFileSync(join(SHOTS, name + ".png"), Buffer.from(await driver.cmd("GET", "/screenshot"), "base64"));
}

test("a typed line is on disk and found by search as typed; a JSON backup ends with a notice naming its file", { timeout: 240000 }, async () => {
  const { home, env } = freshHome();
  try {
    const driver = await startProgram(env);
    try {
      await dataRootDialog(driver);
      await confirmDataRoot(driver);
      const { dirPath } = await createProject(driver);

      await typeIntoChapter(driver, LINE);
      const file = await waitFor(
        () => markdownFiles(dirPath).find((f) => readFileSync(f, "utf8").split("\n").includes(LINE)),
        { what: "the chapter's file holding the line as typed", timeout: 20000 },
      );
      assert.ok(!readFileSync(file, "utf8").includes("&#"), "no character references in the file");
      await screenshot(driver, "typed-line");

      const hits = await waitFor(async () => {
        const found = await invoke(driver, "search_project", { dirPath, query: "AT&T" });
        return Array.isArray(found) && found.length > 0 ? found : null;
      }, { what: "a search hit for AT&T" });
      assert.equal(hits.length, 1);
      assert.ok(hits[0].preview.includes("\u3000\u3000他在===AT&T===上班，1=1。"), hits[0].preview);
      for (const escape of ["amp", "12288"]) {
        assert.deepEqual(await invoke(driver, "search_project", { dirPath, query: escape }), [], `"${escape}" finds nothing`);
      }

      // The backup goes to the Downloads folder; the page names the file.
      await driver.run(() => document.querySelector("button[title='备份与导出项目文件']").click());
      await driver.run(() => [...document.querySelectorAll(".file-menu button")].find((b) => b.textContent === "备份项目 JSON").click());
      const notice = await waitFor(
        () => driver.run(() => document.querySelector("[data-testid='download-notice'] .download-notice-text")?.textContent ?? null),
        { what: "the download notice" },
      );
      const prefix = "文件已保存到：";
      assert.ok(notice.startsWith(prefix), notice);
      const saved = notice.slice(prefix.length);
      assert.equal(saved, join(home, "Downloads", saved.split("/").pop()));
      assert.ok(saved.endsWith(".novel-project.json"), saved);
      assert.ok(existsSync(saved));
      assert.equal(JSON.parse(readFileSync(saved, "utf8")).documents.some((d) => d.content.includes("AT&T")), true);
      assert.ok((await bodyText(driver)).includes(notice));
      await screenshot(driver, "download-notice");
    } finally {
      await driver.stop();
    }
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
