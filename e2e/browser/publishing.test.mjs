// The export centre and the import dialog in the page: what each format
// writes and under which name, the back end's export call of a folder
// project, and imports of single and multiple files into new projects.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, openSync, readFileSync, rmSync, writeSync, closeSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { assertEventually, fail } from "./harness.mjs";
import { ROOT, fakeBackEnd, folderProject, names, openWorkspace, seededStorage, until } from "./workspace_fixture.mjs";

const T0 = "2026-03-01T08:00:00.000Z";
const LIBRARY_KEY = "scrivetaidwel.mvp.library";

/** A project of three chapters under one volume; `dirPath` absent makes it a local project. */
function book(title, dirPath) {
  const project = folderProject("b", title, "", dirPath);
  const item = (id, type, parentId, sortOrder, itemTitle) => ({
    ...project.binder[0], id, type, parentId, sortOrder, title: itemTitle,
  });
  const doc = (itemId, content) => ({ ...project.documents[0], id: `doc-${itemId}`, binderItemId: itemId, content });
  project.binder = [
    item("v", "volume", null, 1, "第一卷"),
    item("c1", "chapter", "v", 1, "雾起"),
    item("c2", "chapter", "v", 2, "潮<声>"),
    item("c3", "chapter", "v", 3, "归航"),
  ];
  project.documents = [
    doc("c1", "他说,走吧.\n\n**雾**很浓 x&lt;y"),
    doc("c2", "第二章正文"),
    doc("c3", "第三章正文"),
  ];
  project.selectedItemId = "c1";
  if (dirPath === undefined) delete project.dirPath;
  return project;
}

// Records every blob the page turns into a download link, with its type.
async function recordBlobs(page) {
  await page.addInitScript(() => {
    window.__blobs = [];
    const original = URL.createObjectURL.bind(URL);
    URL.createObjectURL = (blob) => {
      window.__blobs.push(blob);
      return original(blob);
    };
  });
}
const lastBlob = (page) =>
  page.evaluate(async () => {
    const blob = window.__blobs[window.__blobs.length - 1];
    return { type: blob.type, text: await blob.text() };
  });

async function withBook(project, run, script = {}, timezoneId = undefined) {
  const backEnd = fakeBackEnd(project.dirPath ? [project] : [], script);
  const app = await openWorkspace({
    bridge: project.dirPath ? backEnd.bridge : undefined,
    storage: seededStorage([project]),
    timezoneId,
  });
  try {
    await run(app, backEnd);
  } finally {
    await app.close();
  }
}

async function openExportCentre(page) {
  await page.getByRole("button", { name: "文件 ▾" }).click();
  await page.getByRole("button", { name: "稿件编译导出中心" }).click();
  const dialog = page.getByRole("dialog", { name: "专业稿件编译与发布中心" });
  await dialog.waitFor();
  return dialog;
}

async function exportAs(page, dialog, formatLabel) {
  if (formatLabel) await dialog.getByRole("button", { name: formatLabel }).click();
  const [download] = await Promise.all([page.waitForEvent("download"), dialog.locator(".export-run").click()]);
  return download;
}

test("web mode: TXT of the whole book, a range named 选段, the Word file and the e-book text", async () => {
  const project = book("雾港/夜航?", undefined);
  await withBook(project, async ({ page, screenshot }) => {
    await recordBlobs(page);
    await page.reload();
    await page.locator(".app-shell").waitFor();
    const dialog = await openExportCentre(page);
    // The automatic fix is on: the compiled text has no mixed punctuation.
    const mixed = dialog.locator(".export-audit p").nth(2);
    await assertEventually(() => mixed.textContent(), "混用英文标点数：0 处", "mixed count with the fix");
    await dialog.getByLabel("允许正文中临近汉字的的英文标点自动更正为全角标点").uncheck();
    await assertEventually(() => mixed.textContent(), "混用英文标点数： 发现 2 处混用", "mixed count without the fix");
    await screenshot("export-centre");
    await dialog.getByRole("button", { name: "✨ 标点一键智能修复纠正" }).click();
    await dialog.getByText("✨ 标点符号一键健康修复完成！英文混用符号已自动转换为全角中文标点。").waitFor();
    await assertEventually(() => mixed.textContent(), "混用英文标点数：0 处", "mixed count after the fix");
    assert.equal(await dialog.getByRole("button", { name: "✨ 标点一键智能修复纠正" }).count(), 0);
    assert.match(await dialog.locator(".export-preview").textContent(), /^第1章 雾起\n\n　　他说，走吧。/);

    let download = await exportAs(page, dialog);
    assert.equal(download.suggestedFilename(), "雾港_夜航_-全本.txt");
    let blob = await lastBlob(page);
    assert.equal(blob.type, "text/plain;charset=utf-8");
    assert.equal(
      blob.text,
      "第1章 雾起\n\n　　他说，走吧。\n\n　　**雾**很浓 x<y\n\n\n第2章 潮<声>\n\n　　第二章正文\n\n\n第3章 归航\n\n　　第三章正文",
    );
    await dialog.getByText("💾 编译导出打包完成！浏览器已开始极速下载纯文本小说。").waitFor();

    await dialog.getByLabel(" 自选范围").check();
    await dialog.getByLabel("起始章节").selectOption({ label: "第2章 潮<声>" });
    await assertEventually(() => dialog.locator(".export-message").count(), 0, "a new range clears the message");
    await dialog.getByRole("button", { name: "📂 MD 归档" }).click();
    download = await exportAs(page, dialog);
    assert.equal(download.suggestedFilename(), "雾港_夜航_-选段.md");
    blob = await lastBlob(page);
    assert.equal(blob.type, "text/markdown;charset=utf-8");
    assert.equal(blob.text, "第1章 潮<声>\n\n　　第二章正文\n\n\n第2章 归航\n\n　　第三章正文");

    download = await exportAs(page, dialog, "📄 投稿 Word");
    assert.equal(download.suggestedFilename(), "雾港_夜航_-选段.doc");
    blob = await lastBlob(page);
    assert.equal(blob.type, "application/msword;charset=utf-8");
    assert.match(blob.text, /^<html xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:w="urn:schemas-microsoft-com:office:word" xmlns="http:\/\/www.w3.org\/TR\/REC-html40">/);
    assert.match(blob.text, /<title>雾港\/夜航\?<\/title>/);
    assert.match(blob.text, /第1章 潮&lt;声&gt;<\/h2>/);
    assert.doesNotMatch(blob.text, /潮<声>/);

    download = await exportAs(page, dialog, "📕 EPUB 电子书");
    assert.equal(download.suggestedFilename(), "雾港_夜航_-选段.epub.txt");
    blob = await lastBlob(page);
    assert.equal(blob.type, "text/plain;charset=utf-8");
    assert.deepEqual(blob.text.split("\n").slice(0, 4), ["", "=== EPUB 电子书编译容器模板 ===", "书籍名称: 《雾港/夜航?》", "作者名称: 作者"]);
    // The page's clock stands at 10:00 UTC on 2 March 2026: local time in Shanghai, on the 24-hour clock.
    assert.equal(blob.text.split("\n")[6], "编译时间: 2026-03-02 18:00:00");
  }, {}, "Asia/Shanghai");
});

test("the print window holds the escaped book without a way back to the page", async () => {
  const project = book(`<img src=x onerror="document.title='x'">&`, undefined);
  await withBook(project, async ({ page }) => {
    const dialog = await openExportCentre(page);
    await dialog.getByRole("button", { name: "📘 专业 PDF" }).click();
    const [popup] = await Promise.all([page.waitForEvent("popup"), dialog.locator(".export-run").click()]);
    await popup.waitForLoadState();
    assert.equal(await popup.title(), `《<img src=x onerror="document.title='x'">&》稿件导出`);
    assert.equal(await popup.locator("img").count(), 0);
    assert.deepEqual(await popup.locator("h2").allTextContents(), ["第1章 雾起", "第2章 潮<声>", "第3章 归航"]);
    assert.equal(await popup.evaluate(() => window.opener), null);
    await dialog.getByText("💾 专业 PDF 稿件排版已生成并送往打印机！请在浏览器弹窗中另存为 PDF 文件。").waitFor();
  });
});

test("a blocked print window is an error and downloads nothing", async () => {
  await withBook(book("书", undefined), async ({ page }) => {
    await page.evaluate(() => {
      window.open = () => null;
    });
    const dialog = await openExportCentre(page);
    await dialog.getByRole("button", { name: "📘 专业 PDF" }).click();
    let downloaded = false;
    page.on("download", () => (downloaded = true));
    await dialog.locator(".export-run").click();
    await dialog.locator(".dialog-error").getByText("浏览器拦截了弹窗，请允许弹窗后重试导出 PDF。").waitFor();
    assert.equal(downloaded, false);
  });
});

test("desktop: a folder project's TXT goes to export_txt; a refusal keeps the dialog open with the error", async () => {
  const project = book("雾港", `${ROOT}/雾港`);
  let refuse = false;
  const script = { export_txt: () => (refuse ? fail("导出文件名不合法，请检查书名中是否包含路径或特殊控制字符。") : null) };
  await withBook(project, async ({ page, calls, alerts }) => {
    const dialog = await openExportCentre(page);
    await dialog.getByLabel("首行自动缩进两个全角空格（“　　”）").uncheck();
    await dialog.locator(".export-run").click();
    await dialog.getByText(`💾 导出成功！已将手稿完美写入本地 exports 目录：\n${ROOT}/雾港/exports/雾港-全本.txt`).waitFor();
    const call = calls.find(([n]) => n === "export_txt");
    assert.deepEqual(call, [
      "export_txt",
      {
        dirPath: `${ROOT}/雾港`,
        fileName: "雾港-全本.txt",
        content: "第1章 雾起\n\n他说，走吧。\n\n**雾**很浓 x<y\n\n\n第2章 潮<声>\n\n第二章正文\n\n\n第3章 归航\n\n第三章正文",
      },
    ]);
    refuse = true;
    await dialog.locator(".export-run").click();
    await dialog.locator(".dialog-error").waitFor();
    assert.deepEqual(alerts, ["导出失败：导出文件名不合法，请检查书名中是否包含路径或特殊控制字符。"]);
    assert.equal(await dialog.isVisible(), true);
  }, script);
});

// ---------------------------------------------------------------------------
// Import

async function openImport(page) {
  await page.getByTitle("智能分章或批量导入本地已有稿件 (.txt/.md)").click();
  const dialog = page.getByRole("dialog", { name: "导入本地已有小说" });
  await dialog.waitFor();
  return dialog;
}
const rowsOf = (dialog) => dialog.getByTestId("import-preview").locator(".import-row").allTextContents();
const txt = (name, text) => ({ name, mimeType: "text/plain", buffer: Buffer.from(text) });
const storedLibrary = (page) => page.evaluate((key) => JSON.parse(localStorage.getItem(key)), LIBRARY_KEY);

test("a GB18030 file with two chapter headings imports into two readable chapters", async () => {
  const gb = execFileSync("iconv", ["-f", "utf-8", "-t", "gb18030"], { input: "第一章 雾起\n港口起雾了。\n第二章 潮声\n潮水涨了。\n" });
  await withBook(book("旧书", undefined), async ({ page, alerts, screenshot }) => {
    const dialog = await openImport(page);
    await dialog.locator('input[type="file"]').setInputFiles({ name: "雾港.txt", mimeType: "text/plain", buffer: gb });
    await assertEventually(async () => (await rowsOf(dialog)).length, 2, "two chapters");
    assert.deepEqual(await rowsOf(dialog), ["1. 第一章 雾起5 字", "2. 第二章 潮声4 字"]);
    assert.equal(await dialog.getByPlaceholder("请输入小说名称...").inputValue(), "雾港");
    await screenshot("import-single");
    await dialog.getByRole("button", { name: "创建并导入新小说项目" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual(alerts, ["🎉 恭喜！已成功导入单文件并拆分为 2 个章节项目！"]);
    const library = await storedLibrary(page);
    const imported = library.projects.find((p) => p.title === "雾港");
    assert.equal(library.activeProjectId, imported.id);
    assert.deepEqual(imported.documents.map((d) => d.content), ["港口起雾了。", "潮水涨了。"]);
    assert.deepEqual(imported.binder.map((b) => b.title), ["第一卷 (导入内容)", "第一单元 (大纲手稿)", "第一章 雾起", "第二章 潮声"]);
  });
});

test("single file: a preface, CRLF lines and every numeral form; an invalid pattern keeps the preview", async () => {
  const text = "序言一行\r\n\r\n第1章 开端\r\n甲\r\n  第十二回 中\r\n乙\r\n第一百零一章 夜航\r\n第三卷\r\n丙 x<y & *星*\r\n";
  await withBook(book("旧书", undefined), async ({ page, alerts }) => {
    const dialog = await openImport(page);
    await dialog.locator('input[type="file"]').setInputFiles(txt("长篇.md", text));
    await assertEventually(async () => (await rowsOf(dialog)).length, 5, "five chapters");
    assert.deepEqual(await rowsOf(dialog), ["1. 前言/引子4 字", "2. 第1章 开端1 字", "3. 第十二回 中1 字", "4. 第一百零一章 夜航0 字", "5. 第三卷4 字"]);

    const patternField = dialog.locator(".import-pattern");
    await patternField.fill("第[");
    assert.deepEqual(alerts, [], "nothing happens while the writer types");
    await page.clock.runFor(500);
    await until(() => alerts.length === 1, "the pattern alert");
    assert.deepEqual(alerts, ["正则表达式语法错误，请检查您的分章规则！"]);
    assert.equal((await rowsOf(dialog)).length, 5, "the preview stays");
    await patternField.fill("第[一二三四五六七八九十百千万\\d]+[章卷]");
    await page.clock.runFor(500);
    await assertEventually(async () => (await rowsOf(dialog)).length, 3, "three chapters by the writer's pattern");
    await patternField.fill("第[一二三四五六七八九十百千万零\\d]+[章回卷]");
    await page.clock.runFor(500);
    await assertEventually(async () => (await rowsOf(dialog)).length, 5, "five chapters");

    await dialog.getByPlaceholder("请输入小说名称...").fill("   ");
    assert.equal(await dialog.getByRole("button", { name: "创建并导入新小说项目" }).isDisabled(), true);
    await dialog.getByPlaceholder("请输入小说名称...").fill("长篇");
    await dialog.getByRole("button", { name: "创建并导入新小说项目" }).click();
    await dialog.waitFor({ state: "detached" });
    const imported = (await storedLibrary(page)).projects.find((p) => p.title === "长篇");
    assert.equal(imported.documents.length, 5);
    assert.equal(imported.documents[4].content, "丙 x&lt;y & &#42;星&#42;");
    // The manuscript shows the writer's characters, not markup.
    await page.locator(".binder-row", { hasText: "第三卷" }).first().click();
    await page.locator(".editor-pane").getByText("丙 x<y & *星*").waitFor();
  });
});

// The refusal of a file that is not text, as the dialog words it.
const notText = (name) =>
  `无法导入「${name}」：这不是可识别的文本文件（含有空字符，或既不是 UTF-8 也不是 GB18030 编码）。请选择 .txt 或 .md 文本稿件；UTF-16 编码且没有字节顺序标记 (BOM) 的文件，请先另存为 UTF-8 再导入。`;

test("an empty file clears the preview; files that are not text are refused and import nothing", async () => {
  const utf16 = Buffer.from("第一章 雾起\n港口起雾了。\n", "utf16le");
  const refused = [
    ["程序.txt", readFileSync(process.execPath).subarray(0, 64 * 1024)],
    ["无标记.txt", utf16],
    ["坏.txt", Buffer.from([0x61, 0xff, 0xff, 0xff])],
  ];
  await withBook(book("旧书", undefined), async ({ page, alerts }) => {
    const dialog = await openImport(page);
    const input = dialog.locator('input[type="file"]');
    await input.setInputFiles(txt("a.txt", "第一章\n甲\n第二章\n乙"));
    await assertEventually(async () => (await rowsOf(dialog)).length, 2, "two chapters");
    await input.setInputFiles(txt("空.txt", ""));
    await dialog.getByText("请先上传本地小说大文本文件。").waitFor();
    assert.equal(await dialog.getByRole("button", { name: "创建并导入新小说项目" }).isDisabled(), true);
    for (const [name, buffer] of refused) {
      await input.setInputFiles(txt("a.txt", "第一章\n甲"));
      await assertEventually(async () => (await rowsOf(dialog)).length, 1, "one chapter");
      await input.setInputFiles({ name, mimeType: "text/plain", buffer });
      await dialog.getByText(notText(name)).waitFor();
      assert.deepEqual(await rowsOf(dialog), [], name);
      assert.equal(await dialog.getByRole("button", { name: "创建并导入新小说项目" }).isDisabled(), true, name);
    }
    // The same in the batch mode: one file that is not text refuses the batch.
    await dialog.getByRole("button", { name: "📂 多文件批量导入 (多选)" }).click();
    await dialog.locator('input[type="file"]').setInputFiles([txt("第1章.txt", "一"), { name: "第2章.txt", mimeType: "text/plain", buffer: utf16 }]);
    await dialog.getByText(notText("第2章.txt")).waitFor();
    assert.equal(await dialog.getByRole("button", { name: "创建并批量导入新小说项目" }).isDisabled(), true);
    assert.deepEqual(alerts, []);
  });
});

test("multi files: natural order by name, one chapter each; the dialog keeps its state when reopened", async () => {
  await withBook(book("旧书", undefined), async ({ page, alerts }) => {
    let dialog = await openImport(page);
    await dialog.getByRole("button", { name: "📂 多文件批量导入 (多选)" }).click();
    await dialog.locator('input[type="file"]').setInputFiles([
      txt("第10章.txt", "十\n"),
      txt("第2章.txt", "二\n\n二"),
      txt("第1章.md", "一"),
    ]);
    await dialog.getByText("已选择 3 个章节文件").waitFor();
    assert.deepEqual(await rowsOf(dialog), [" 第1章1 字", " 第2章2 字", " 第10章1 字"]);
    assert.equal(await dialog.getByPlaceholder("请输入小说名称...").inputValue(), "导入的本地小说项目");
    await dialog.getByRole("button", { name: "关闭" }).click();
    dialog = await openImport(page);
    assert.deepEqual(await rowsOf(dialog), [" 第1章1 字", " 第2章2 字", " 第10章1 字"]);
    await dialog.getByRole("button", { name: "创建并批量导入新小说项目" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual(alerts, ["🎉 恭喜！已成功批量导入 3 个章节文件项目！"]);
    const imported = (await storedLibrary(page)).projects.find((p) => p.title === "导入的本地小说项目");
    assert.deepEqual(imported.binder.slice(2).map((b) => b.title), ["第1章", "第2章", "第10章"]);
    assert.deepEqual(imported.documents.map((d) => d.content), ["一", "二\n\n\n\n二", "十\n\n"]);
  });
});

test("desktop: an imported book becomes a folder project under the data root", async () => {
  const project = book("雾港", `${ROOT}/雾港`);
  // The new folder as the back end keeps it: the whole state, then change sets over it.
  const written = new Map();
  const script = {
    reserve_project_directory: ({ rootDir, title }) => `${rootDir}/${title}`,
    save_project: ({ dirPath, stateJson }) => {
      written.set(dirPath, JSON.parse(stateJson));
      return null;
    },
    save_project_changes: ({ dirPath, changesJson }) => {
      const base = written.get(dirPath);
      const { set, lists } = JSON.parse(changesJson);
      const next = { ...base, ...set };
      for (const [key, entries] of Object.entries(lists)) next[key] = entries.map((e) => (typeof e === "number" ? base[key][e] : e));
      written.set(dirPath, next);
      return true;
    },
  };
  await withBook(project, async ({ page, calls }) => {
    const dialog = await openImport(page);
    await dialog.locator('input[type="file"]').setInputFiles(txt("新书.txt", "第一章\n　　正文"));
    await assertEventually(async () => (await rowsOf(dialog)).length, 1, "one chapter");
    await dialog.getByRole("button", { name: "创建并导入新小说项目" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual(calls.find(([n]) => n === "reserve_project_directory"), ["reserve_project_directory", { rootDir: ROOT, title: "新书" }]);
    const newFolder = calls.filter(([, args]) => args.dirPath === `${ROOT}/新书`).map(([n]) => n);
    assert.deepEqual(newFolder, ["save_project", "save_project_changes"], "the outline, then the chapters");
    assert.deepEqual(written.get(`${ROOT}/新书`).documents.map((d) => d.content), ["　　正文"]);
    const library = await storedLibrary(page);
    const imported = library.projects.find((p) => p.title === "新书");
    assert.equal(imported.dirPath, `${ROOT}/新书`);
    assert.equal(library.activeProjectId, imported.id);
  }, script);
});

// A 200 MB book of 1,000 chapters, written to a file (a file this size
// cannot be handed to the page as a buffer).
function writeHugeBook() {
  const dir = mkdtempSync(join(tmpdir(), "quillora-huge."));
  const file = join(dir, "巨著.txt");
  const line = "港口起雾了，灯塔的光在雾里一圈一圈地转。".repeat(10) + "\n";
  const lines = Math.ceil((200 * 1024 * 1024) / 1000 / Buffer.byteLength(line));
  const chapter = line.repeat(lines);
  const fd = openSync(file, "w");
  for (let n = 1; n <= 1000; n++) writeSync(fd, `第${n}章 雾${n}\n${chapter}`);
  closeSync(fd);
  // Each line holds 180 ideographs (the commas and stops do not count).
  return { dir, file, wordsPerChapter: lines * 180 };
}

test("a 200 MB file: the writer is asked first, the page keeps answering while it splits", { timeout: 300000 }, async () => {
  const { dir, file, wordsPerChapter } = writeHugeBook();
  try {
    await withBook(book("旧书", undefined), async ({ page, alerts }) => {
      // Real time from here on: the page's timers run as they would for the writer.
      await page.clock.resume();
      const dialog = await openImport(page);
      await page.evaluate(() => {
        window.__gaps = [];
        let last = performance.now();
        window.__ticker = setInterval(() => {
          const now = performance.now();
          window.__gaps.push(now - last);
          last = now;
        }, 50);
      });
      const started = Date.now();
      await dialog.locator('input[type="file"]').setInputFiles(file);
      await assertEventually(async () => (await rowsOf(dialog)).length, 1000, "a thousand chapters", 240000);
      const seconds = (Date.now() - started) / 1000;
      const gaps = await page.evaluate(() => {
        clearInterval(window.__ticker);
        return window.__gaps;
      });
      const longest = Math.max(...gaps);
      console.log(`split of 200 MB: ${seconds.toFixed(1)} s, ${gaps.length} timer ticks, longest gap ${Math.round(longest)} ms`);
      // The timer kept firing all through the read and the split.
      assert.ok(gaps.length >= seconds * 5, `${gaps.length} ticks in ${seconds} s`);
      assert.ok(longest < 2000, `the page stood still for ${Math.round(longest)} ms`);
      assert.equal(alerts.length, 1);
      assert.match(alerts[0], /^「巨著\.txt」约 200 MB，超过了 50 MB。.*是否继续导入？$/);
      assert.deepEqual((await rowsOf(dialog)).slice(0, 1), [`1. 第1章 雾1${wordsPerChapter.toLocaleString()} 字`]);
    });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test("a large file the writer declines is not read", async () => {
  const big = Buffer.alloc(51 * 1024 * 1024, "字");
  const dir = mkdtempSync(join(tmpdir(), "quillora-big."));
  const file = join(dir, "大.txt");
  const fd = openSync(file, "w");
  writeSync(fd, big);
  closeSync(fd);
  try {
    const app = await openWorkspace({ storage: seededStorage([book("旧书", undefined)]) });
    try {
      const { page } = app;
      const asked = [];
      page.removeAllListeners("dialog");
      page.on("dialog", async (d) => {
        asked.push(d.message());
        await d.dismiss();
      });
      const dialog = await openImport(page);
      await dialog.locator('input[type="file"]').setInputFiles(txt("小.txt", "第一章\n甲"));
      await assertEventually(async () => (await rowsOf(dialog)).length, 1, "one chapter");
      await dialog.locator('input[type="file"]').setInputFiles(file);
      await until(() => asked.length === 1, "the question");
      assert.match(asked[0], /^「大\.txt」约 51 MB，超过了 50 MB。/);
      assert.deepEqual(await rowsOf(dialog), ["1. 第一章1 字"], "the earlier choice stays");
      assert.equal(await dialog.getByText("已选: 小.txt...").count(), 1);
    } finally {
      await app.close();
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
