// The export centre and the import in the real window: a folder project's
// TXT lands in its exports folder, a local project's Markdown in the
// Downloads folder, a chapter title's own heading is not numbered again,
// a TXT file becomes a new folder project, and a 120-chapter file is
// previewed with every chapter its own.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { waitFor } from "./webdriver.mjs";
import {
  bodyText,
  clickButton,
  confirmDataRoot,
  createProject,
  dataRootDialog,
  endProgramsOf,
  freshHome,
  library,
  markdownFiles,
  startProgram,
  typeIntoChapter,
} from "./workspace.mjs";

const OUTPUT = join(dirname(fileURLToPath(import.meta.url)), "../../test-output/desktop");

async function screenshot(driver, name) {
  mkdirSync(OUTPUT, { recursive: true });
  const png = await driver.cmd("GET", "/screenshot");
  writeFileSync(join(OUTPUT, `${name}.png`), Buffer.from(png, "base64"));
}

const waitForText = (driver, text, timeout = 20000) =>
  waitFor(async () => (await bodyText(driver)).includes(text), { what: `"${text}"`, timeout });

async function openExportCentre(driver) {
  assert.ok(await clickButton(driver, "文件 ▾"), "the file menu");
  assert.ok(await clickButton(driver, "稿件编译导出中心"), "the export centre entry");
  await waitForText(driver, "专业稿件编译与发布中心 (Export Center)");
}

const runExport = (driver) => driver.run(() => document.querySelector(".export-run").click());

test("export a folder project's TXT and a local project's Markdown; import a TXT file", { timeout: 240000 }, async () => {
  const driver = await startProgram();
  try {
    await dataRootDialog(driver);
    await confirmDataRoot(driver);

    // The book the program starts with lives in local storage: its
    // Markdown goes to the Downloads folder.
    const title = await driver.run(() => document.querySelector(".project-title")?.textContent.trim());
    await openExportCentre(driver);
    assert.ok(await clickButton(driver, "📂 MD 归档"));
    await runExport(driver);
    await waitForText(driver, "💾 编译导出打包完成！浏览器已开始极速下载纯文本小说。");
    const mdName = `${title}-全本.md`;
    const downloaded = join(process.env.HOME, "Downloads", mdName);
    // The first chapter's title, 第一章 雨夜来信, keeps its own number.
    await waitFor(() => existsSync(downloaded) && readFileSync(downloaded, "utf8").startsWith("第一章 雨夜来信\n\n　　"), { what: downloaded });
    assert.ok(await clickButton(driver, "关闭"));

    // A folder project's TXT goes to its exports folder.
    const project = await createProject(driver);
    await typeIntoChapter(driver, "他说,走吧.");
    await waitForText(driver, "✓ 已保存至物理文件");
    await openExportCentre(driver);
    await screenshot(driver, "export-centre");
    await runExport(driver);
    const fileName = `${project.title}-全本.txt`;
    await waitForText(driver, `${project.dirPath}/exports/${fileName}`);
    const written = readFileSync(join(project.dirPath, "exports", fileName), "utf8");
    assert.match(written, /^第一章\n\n　　他说，走吧。/);
    assert.ok(await clickButton(driver, "关闭"));

    // The print window gets the book only: no bridge, and a call posted
    // from it straight to the message handler is refused. (A pop-up needs a
    // real click.)
    await driver.run(() => {
      const b = document.createElement("button");
      b.id = "probe-popup";
      Object.assign(b.style, { position: "fixed", top: "0", left: "0", zIndex: "2147483647" });
      b.textContent = "probe";
      b.addEventListener("click", () => {
        const w = window.open("", "_blank");
        if (!w) return (window.__probe = "blocked");
        w.document.write("<p>印</p>");
        const bridge = typeof w.__QUILLORA__;
        const call = { token: "", name: "get_default_projects_root", args: {} };
        Promise.resolve(w.webkit?.messageHandlers?.invoke?.postMessage(call)).then(
          (value) => (window.__probe = { bridge, call: "answered " + String(value) }),
          (error) => (window.__probe = { bridge, call: "refused: " + String(error?.message ?? error) }),
        ).finally(() => w.close());
      });
      document.body.prepend(b);
    });
    const probe = Object.values(await driver.cmd("POST", "/element", { using: "css selector", value: "#probe-popup" }))[0];
    await driver.cmd("POST", `/element/${probe}/click`, {});
    const seen = await waitFor(() => driver.run(() => window.__probe), { what: "the pop-up probe" });
    await driver.run(() => document.getElementById("probe-popup").remove());
    assert.equal(seen.bridge, "undefined");
    assert.match(seen.call, /^refused: /);

    // Import a TXT file of two chapters: a new folder project under the data root.
    const source = join(mkdtempSync("/tmp/quillora-import."), "雾港纪事.txt");
    writeFileSync(source, "第一章 雾起\n港口起雾了。\n第二章 潮声\nx<y & *星*\n");
    await driver.run(() => document.querySelector('[title="智能分章或批量导入本地已有稿件 (.txt/.md)"]').click());
    await waitForText(driver, "导入本地已有小说");
    const input = Object.values(await driver.cmd("POST", "/element", { using: "css selector", value: '.import-dialog input[type="file"]' }))[0];
    await driver.cmd("POST", `/element/${input}/value`, { text: source });
    await waitFor(() => driver.run(() => document.querySelectorAll(".import-row").length === 2), { what: "two chapters listed" });
    await screenshot(driver, "import-dialog");
    assert.ok(await clickButton(driver, "创建并导入新小说项目"));
    const alert = await waitFor(() => driver.cmd("GET", "/alert/text").catch(() => null), { what: "the import's message" });
    assert.equal(alert, "🎉 恭喜！已成功导入单文件并拆分为 2 个章节项目！");
    await driver.cmd("POST", "/alert/accept", {});
    await waitFor(() => driver.run(() => document.querySelector(".import-dialog") === null), { what: "the import dialog to close" });
    const imported = await waitFor(
      async () => {
        const lib = await library(driver);
        const active = lib?.projects.find((p) => p.id === lib.activeProjectId);
        return active?.title === "雾港纪事" && active.dirPath ? active : null;
      },
      { what: "the imported project, active, with a folder" },
    );
    await waitFor(() => markdownFiles(imported.dirPath).length === 2, { what: "two chapter files" });
    const texts = markdownFiles(imported.dirPath).map((f) => readFileSync(f, "utf8")).sort();
    assert.deepEqual(texts, ["x&lt;y & &#42;星&#42;", "港口起雾了。"].sort());
    await screenshot(driver, "imported-project");
  } finally {
    await driver.stop();
  }
});

// Chinese numerals as a writer numbers chapters: 十一, 二十, 一百零一, 一百一十.
function chineseNumber(n) {
  const digits = "零一二三四五六七八九";
  const below100 = (m, inHundreds) => {
    if (m < 10) return digits[m];
    const tens = Math.floor(m / 10);
    const ones = m % 10 ? digits[m % 10] : "";
    return (tens === 1 && !inHundreds ? "" : digits[tens]) + "十" + ones;
  };
  if (n < 100) return below100(n, false);
  const rest = n % 100;
  return digits[Math.floor(n / 100)] + "百" + (rest === 0 ? "" : rest < 10 ? "零" + digits[rest] : below100(rest, true));
}

test("a 120-chapter file is previewed as 120 chapters, 第一百零一章 among them", { timeout: 240000 }, async () => {
  const source = join(mkdtempSync("/tmp/quillora-import."), "百章.txt");
  const titles = Array.from({ length: 120 }, (_, i) => `第${chineseNumber(i + 1)}章 夜航${i + 1}`);
  writeFileSync(source, titles.map((t, i) => `${t}\n${"雾".repeat(i + 1)}。\n`).join(""));
  const { home, env } = freshHome();
  const driver = await startProgram(env);
  try {
    await dataRootDialog(driver);
    await confirmDataRoot(driver);
    await driver.run(() => document.querySelector('[title="智能分章或批量导入本地已有稿件 (.txt/.md)"]').click());
    await waitForText(driver, "导入本地已有小说");
    const input = Object.values(await driver.cmd("POST", "/element", { using: "css selector", value: '.import-dialog input[type="file"]' }))[0];
    await driver.cmd("POST", `/element/${input}/value`, { text: source });
    await waitFor(() => driver.run(() => document.querySelectorAll(".import-row").length === 120), { what: "120 chapters listed" });
    const rows = await driver.run(() => [...document.querySelectorAll(".import-row")].map((r) => r.textContent));
    assert.deepEqual(rows, titles.map((t, i) => `${i + 1}. ${t}${i + 1} 字`));
    assert.equal(rows[100], "101. 第一百零一章 夜航101101 字");
    await waitForText(driver, "分章预览统计 (共检测出 120 章)");
    // Row 101 at the top of the list, for the person looking at the screenshot.
    await driver.run(() => {
      const list = document.querySelector('[data-testid="import-preview"]');
      const row = document.querySelectorAll(".import-row")[100];
      list.scrollTop = row.offsetTop - list.offsetTop - 4;
    });
    // The window paints the scrolled list before the picture is taken.
    await driver.run(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 300)))));
    await screenshot(driver, "import-preview-120");
  } finally {
    await driver.stop();
    endProgramsOf(home);
  }
});
