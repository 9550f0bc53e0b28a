// Running one export: the compiled book goes to the back end's exports
// folder, a download, or the print window. The result is the footer's
// message or error; nothing here throws.
import { exportTxt, isDesktopHost } from "../../host/bridge";
import { downloadBlob } from "../../host/download";
import { isFolderProject } from "../../model/paths";
import { formatLocalDate, formatLocalDateTime } from "../../model/localTime";
import type { ExportEntry } from "./compile";
import {
  epubText,
  exportBaseName,
  printDocument,
  wordDocument,
  type BookInfo,
  type ExportFormat,
} from "./exportDocuments";
import { computeExportStats, type ExportStats } from "./textTools";

export interface ExportJob {
  format: ExportFormat;
  mode: "all" | "range";
  book: BookInfo;
  dirPath: string | undefined;
  /** Makes the compiled book: only the text formats need it, or the counts while the dialog has none yet. */
  compile: () => string;
  /** The counts of the compiled book, when the dialog has made them already. */
  stats: ExportStats | null;
  entries: ExportEntry[];
  autoFix: boolean;
  paragraphIndent: boolean;
  fixed: ReadonlyMap<string, string>;
}

export type ExportOutcome = { message: string } | { error: string };

export const POPUP_BLOCKED = "浏览器拦截了弹窗，请允许弹窗后重试导出 PDF。";
export const EXPORT_FAILED = "导出过程中发生错误，请重试。";
export const DESKTOP_WRITE_FAILED = "通过桌面端文件系统写入导出文件失败，请查看提示信息后重试。";

function download(text: string, type: string, fileName: string): void {
  downloadBlob(new Blob([text], { type: type + ";charset=utf-8" }), fileName);
}

function printOf(job: ExportJob, stats: ExportStats): string {
  return printDocument({
    book: job.book,
    stats,
    entries: job.entries,
    autoFix: job.autoFix,
    paragraphIndent: job.paragraphIndent,
    fixed: job.fixed,
    date: formatLocalDate(new Date()),
  });
}

// On screen the print window lays out only the chapters in view: closing the
// document lays it out at once, and a whole long book (3 million characters)
// took the desktop window 25 s before its print dialog could open. The rule
// is a style sheet of the window's own, beside the written document, and
// only for the screen: printing lays out every chapter as written.
const SCREEN_ONLY_IN_VIEW = "@media screen { .chapter { content-visibility: auto; contain-intrinsic-size: auto 3000px; } }";

function layOutOnlyInView(popup: Window): void {
  try {
    const sheet = new (popup as Window & { CSSStyleSheet: typeof CSSStyleSheet }).CSSStyleSheet();
    sheet.replaceSync(SCREEN_ONLY_IN_VIEW);
    popup.document.adoptedStyleSheets = [sheet];
  } catch {
    // A window without such sheets lays the whole book out: slower, the same print.
  }
}

// The print window gets the book and nothing of the page: the desktop
// shell gives no bridge to a window that has an opener, and once the book is
// written the link back to the page is cut.
function openPrintWindow(html: string): boolean {
  const popup = window.open("", "_blank");
  if (!popup) return false;
  popup.document.open();
  popup.document.write(html);
  layOutOnlyInView(popup);
  popup.document.close();
  popup.opener = null;
  // The desktop window's print() holds the print window's page until the
  // print dialog closes, so the book is painted first (two frames of the
  // print window): the writer sees it behind the dialog, not an empty window.
  popup.requestAnimationFrame(() => popup.requestAnimationFrame(() => popup.setTimeout(() => popup.print(), 0)));
  return true;
}

async function runExport(job: ExportJob): Promise<ExportOutcome> {
  const base = exportBaseName(job.book.title, job.mode);
  let made: string | null = null;
  const compiled = () => (made ??= job.compile());
  const stats = () => job.stats ?? computeExportStats(compiled());
  switch (job.format) {
    case "txt":
    case "markdown": {
      const fileName = base + (job.format === "txt" ? ".txt" : ".md");
      if (isDesktopHost() && isFolderProject(job.dirPath)) {
        if (!(await exportTxt(job.dirPath, fileName, compiled()))) return { error: DESKTOP_WRITE_FAILED };
        return { message: "💾 导出成功！已将手稿完美写入本地 exports 目录：\n" + job.dirPath + "/exports/" + fileName };
      }
      download(compiled(), job.format === "txt" ? "text/plain" : "text/markdown", fileName);
      return { message: "💾 编译导出打包完成！浏览器已开始极速下载纯文本小说。" };
    }
    case "pdf":
      if (!openPrintWindow(printOf(job, stats()))) return { error: POPUP_BLOCKED };
      return { message: "💾 专业 PDF 稿件排版已生成并送往打印机！请在浏览器弹窗中另存为 PDF 文件。" };
    case "docx":
      download(wordDocument(job.book, printOf(job, stats())), "application/msword", base + ".doc");
      return { message: "💾 微软 Word 投稿标准 DOC 稿件已生成！首行缩进及 2.0 倍行距已适配完成并下载。" };
    case "epub":
      download(epubText(job.book, stats(), compiled(), formatLocalDateTime(new Date())), "text/plain", base + ".epub.txt");
      return { message: "💾 电子书自出版 EPUB 正文编译汇编成功！已将 EPUB 标准汇编包保存为 TXT 格式。" };
  }
}

export async function exportBook(job: ExportJob): Promise<ExportOutcome> {
  try {
    return await runExport(job);
  } catch (err) {
    const text = err instanceof Error ? err.message : typeof err === "string" ? err : "";
    return { error: text || EXPORT_FAILED };
  }
}
