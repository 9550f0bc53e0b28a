// The files an export produces besides the compiled text itself: the print
// document (PDF through the print dialog, and the body of the Word file),
// the Word-readable wrapper and the e-book text layout, with their names.
// Every text of the writer that goes into markup is escaped.
import { escapeHtml, sanitizeFileName, type ExportStats } from "./textTools";
import { exportText, numberedTitle, type ExportEntry } from "./compile";

export type ExportFormat = "txt" | "markdown" | "docx" | "pdf" | "epub";

export interface BookInfo {
  title: string;
  author: string;
}

export function exportBaseName(title: string, mode: "all" | "range"): string {
  return sanitizeFileName(title) + "-" + (mode === "all" ? "全本" : "选段");
}

const PARAGRAPH_STYLE = ["line-height: 2.0", "font-size: 16px", "margin: 1.2em 0", "color: #23201c"];

function chapterBlock(entry: ExportEntry, n: number, text: string, indent: boolean): string {
  const style = (indent ? [...PARAGRAPH_STYLE, "text-indent: 2em"] : PARAGRAPH_STYLE).join("; ") + ";";
  const lines = text
    .split(/[\r\n]+/)
    .map((line) => line.trim())
    .filter((line) => line.length > 0)
    .map((line) =>
      line.startsWith("#")
        ? `<h3>${escapeHtml(line.replace(/#/g, "").trim())}</h3>`
        : `<p style="${style}">${escapeHtml(line)}</p>`,
    );
  return (
    `<div class="chapter" style="page-break-after: always; border-bottom: 1px dashed #d8d2c6; padding-bottom: 30px;">` +
    `<h2 style="text-align: center; font-size: 24px; font-family: 'Songti SC', 'STSong', serif; color: #1d6b6a; margin-bottom: 30px;">` +
    `${escapeHtml(numberedTitle(n, entry.item.title))}</h2>\n${lines.join("\n")}\n</div>`
  );
}

export interface PrintOptions {
  book: BookInfo;
  stats: ExportStats;
  entries: ExportEntry[];
  autoFix: boolean;
  paragraphIndent: boolean;
  fixed: ReadonlyMap<string, string>;
  /** The local date shown on the title page. */
  date: string;
}

export function printDocument(o: PrintOptions): string {
  const title = escapeHtml(o.book.title);
  const author = escapeHtml(o.book.author || "佚名");
  const chapters = o.entries.map((e, i) => chapterBlock(e, i + 1, exportText(e, o.autoFix, o.fixed), o.paragraphIndent));
  return `<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<title>《${title}》稿件导出</title>
<style>
body { font-family: "Songti SC", "STSong", "Noto Serif CJK SC", "SimSun", serif; padding: 40px 60px; max-width: 800px; margin: 0 auto; background: #fffdfa; color: #23201c; line-height: 1.8; }
@media print { body { background: #ffffff; padding: 0; } }
</style>
</head>
<body>
<div class="title-page" style="text-align: center; page-break-after: always;">
<h1 style="font-size: 36px; font-weight: bold;">《${title}》</h1>
<p style="font-size: 18px; color: #777777;">作者：${author}</p>
<div style="font-size: 13px; color: #999999;">平台统计总计：${o.stats.jinjiangCount} 字 (晋江)<br>起点统计字数：${o.stats.qidianCount} 字<br>导出时间：${escapeHtml(o.date)}</div>
</div>
${chapters.join("\n")}
</body>
</html>`;
}

export function wordDocument(book: BookInfo, print: string): string {
  return `<html xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:w="urn:schemas-microsoft-com:office:word" xmlns="http://www.w3.org/TR/REC-html40">
<head><meta charset="utf-8"><title>${escapeHtml(book.title)}</title></head>
<body>${print}</body>
</html>`;
}

export function epubText(book: BookInfo, stats: ExportStats, compiled: string, dateTime: string): string {
  return [
    "",
    "=== EPUB 电子书编译容器模板 ===",
    `书籍名称: 《${book.title}》`,
    `作者名称: ${book.author || "佚名"}`,
    `自出版总字数: ${stats.jinjiangCount} 字`,
    "编译引擎: Quillora RiziRuvuvar v1.0",
    `编译时间: ${dateTime}`,
    "",
    "-".repeat(51),
    "【EPUB 内置稿件汇编正文】:",
    compiled,
    " ".repeat(8),
  ].join("\n");
}
