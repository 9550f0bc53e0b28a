// The export centre: format, range and filters on the left; platform counts,
// the punctuation check and a preview of the first chapter on the right; the
// export in the footer. Everything shown is computed only while the dialog is
// open: the preview at once, the counts and the check chapter by chapter in
// slices behind it, and the compiled book itself when an export needs it
// (the text formats; the print and Word documents take the counts shown).
import { useEffect, useMemo, useRef, useState } from "react";
import { Download } from "lucide-react";
import type { BinderItem, DocumentRecord, ProjectState } from "../../model/records";
import {
  compileBook,
  eligibleEntries,
  entriesInRange,
  fixedTextMap,
  previewText,
  type HeadingStyle,
  type LayoutOptions,
} from "./compile";
import type { ExportFormat } from "./exportDocuments";
import { exportBook } from "./exportBook";
import { exportReportInSlices, type ExportReport } from "./exportReport";
import type { BlankLinesRule, PunctuationAudit } from "./textTools";
import { useAfterFirstFrame } from "../../state/useAfterFirstFrame";
import "./publishing.css";

export interface ExportCenterDialogProps {
  isOpen: boolean;
  onClose: () => void;
  project: ProjectState;
  documents: DocumentRecord[];
  binder: BinderItem[];
}

const FORMATS: [ExportFormat, string][] = [
  ["txt", "🟢 网文 TXT"],
  ["markdown", "📂 MD 归档"],
  ["docx", "📄 投稿 Word"],
  ["pdf", "📘 专业 PDF"],
  ["epub", "📕 EPUB 电子书"],
];
const HEADING_STYLES: [HeadingStyle, string][] = [
  ["num_title", "第X章 标题 (起点规格)"],
  ["just_title", "直接显示标题"],
  ["markdown", "Markdown 标题 (# 第X章)"],
];
const BLANK_LINE_RULES: [BlankLinesRule, string][] = [
  ["single", "标准网文 (中间隔 1 个空行)"],
  ["double", "宽松间距 (中间隔 2 个空行)"],
  ["none", "紧凑无空行 (传统印刷格式)"],
];
const NO_FIXES: ReadonlyMap<string, string> = new Map();

export function ExportCenterDialog(props: ExportCenterDialogProps) {
  return props.isOpen ? <OpenExportCenter {...props} /> : null;
}

function OpenExportCenter({ onClose, project, documents, binder }: ExportCenterDialogProps) {
  const [format, setFormat] = useState<ExportFormat>("txt");
  const [mode, setMode] = useState<"all" | "range">("all");
  const [rangeStart, setRangeStart] = useState("");
  const [rangeEnd, setRangeEnd] = useState("");
  const [excludeNotes, setExcludeNotes] = useState(true);
  const [onlyIncluded, setOnlyIncluded] = useState(true);
  const [onlyDone, setOnlyDone] = useState(false);
  const [paragraphIndent, setParagraphIndent] = useState(true);
  const [blankLinesRule, setBlankLinesRule] = useState<BlankLinesRule>("single");
  const [autoFixPunct, setAutoFixPunct] = useState(true);
  const [headingStyle, setHeadingStyle] = useState<HeadingStyle>("num_title");
  const [fixed, setFixed] = useState<ReadonlyMap<string, string>>(NO_FIXES);
  const [message, setMessage] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);

  const eligible = useMemo(
    () => eligibleEntries(binder, documents, { excludeNotes, onlyIncluded, onlyDone }),
    [binder, documents, excludeNotes, onlyIncluded, onlyDone],
  );
  const entries = useMemo(
    () => entriesInRange(eligible, { mode, start: rangeStart, end: rangeEnd }),
    [eligible, mode, rangeStart, rangeEnd],
  );
  const layout: LayoutOptions = useMemo(
    () => ({ paragraphIndent, blankLinesRule, autoFixPunct, headingStyle }),
    [paragraphIndent, blankLinesRule, autoFixPunct, headingStyle],
  );
  const [report, setReport] = useState<ExportReport | null>(null);
  const [reportProgress, setReportProgress] = useState(0);
  const reportRun = useRef(0);
  useEffect(() => {
    const run = ++reportRun.current;
    setReport(null);
    setReportProgress(0);
    const stillWanted = () => run === reportRun.current;
    void exportReportInSlices(entries, layout, fixed, stillWanted, setReportProgress).then((made) => {
      if (made && stillWanted()) setReport(made);
    });
    return () => {
      reportRun.current++;
    };
  }, [entries, layout, fixed]);
  const preview = useMemo(() => previewText(entries, layout, fixed), [entries, layout, fixed]);
  // The preview scrolls from the frame after the dialog's first: made a
  // scrolling box in the first frame, it held the dialog's first picture
  // back by a third of a second, the first time in a session.
  const previewScrolls = useAfterFirstFrame();

  useEffect(() => {
    if (eligible.length === 0) return;
    if (!rangeStart) setRangeStart(eligible[0].item.id);
    if (!rangeEnd) setRangeEnd(eligible[eligible.length - 1].item.id);
  }, [eligible, rangeStart, rangeEnd]);

  const rangeKey = entries.map((e) => e.item.id).join("\n");
  useEffect(() => {
    setFixed(NO_FIXES);
    setMessage("");
    setError("");
  }, [rangeKey]);

  const fixAll = () => {
    setFixed(fixedTextMap(entries));
    setMessage("✨ 标点符号一键健康修复完成！英文混用符号已自动转换为全角中文标点。");
  };

  const runExport = async () => {
    setBusy(true);
    setError("");
    setMessage("");
    const outcome = await exportBook({
      format,
      mode,
      book: { title: project.title, author: project.author },
      dirPath: project.dirPath,
      compile: () => compileBook(entries, layout, fixed),
      stats: report?.stats ?? null,
      entries,
      autoFix: autoFixPunct,
      paragraphIndent,
      fixed,
    });
    if ("error" in outcome) setError(outcome.error);
    else setMessage(outcome.message);
    setBusy(false);
  };

  const itemOption = (e: (typeof eligible)[number], i: number) => (
    <option key={e.item.id} value={e.item.id}>
      第{i + 1}章 {e.item.title}
    </option>
  );

  return (
    <div
      className="dialog-overlay"
      role="presentation"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div className="dialog-card export-center" role="dialog" aria-modal="true" aria-label="专业稿件编译与发布中心">
        <header className="export-header">
          <div className="dialog-title-row">
            <h2 className="dialog-heading">
              <Download size={18} /> 专业稿件编译与发布中心 (Export Center)
            </h2>
            <button type="button" className="dialog-close" aria-label="关闭" onClick={onClose}>
              ✕
            </button>
          </div>
          <p className="dialog-subline">
            对整本书的手稿进行章节合并、段首空格缩进排版，并在安全的环境中提供多平台字数核准与一键标点体检。
          </p>
        </header>
        <div className="export-columns">
          <div className="export-options">
            <section>
              <h3> 选择导出编译格式</h3>
              <div className="export-formats">
                {FORMATS.map(([value, label]) => (
                  <button
                    key={value}
                    type="button"
                    data-format={value}
                    className={format === value ? "active" : ""}
                    aria-pressed={format === value}
                    onClick={() => setFormat(value)}
                  >
                    {label}
                  </button>
                ))}
              </div>
            </section>
            <section>
              <h3>选择导出章节范围</h3>
              <label>
                <input type="radio" name="export-range" checked={mode === "all"} onChange={() => setMode("all")} />
                {" 全本章节 ("}
                {eligible.length}
                {" 章)"}
              </label>
              <label>
                <input type="radio" name="export-range" checked={mode === "range"} onChange={() => setMode("range")} />
                {" 自选范围"}
              </label>
              {mode === "range" && (
                <div className="export-range">
                  <select aria-label="起始章节" value={rangeStart} onChange={(e) => setRangeStart(e.target.value)}>
                    {eligible.map(itemOption)}
                  </select>
                  <span>至</span>
                  <select aria-label="结束章节" value={rangeEnd} onChange={(e) => setRangeEnd(e.target.value)}>
                    {eligible.map(itemOption)}
                  </select>
                </div>
              )}
            </section>
            <section>
              <h3>高级内容过滤规则</h3>
              <label>
                <input type="checkbox" checked={excludeNotes} onChange={(e) => setExcludeNotes(e.target.checked)} />
                排除随笔与笔记 (note) (已勾选将只编译章节/正文幕)
              </label>
              <label>
                <input type="checkbox" checked={onlyIncluded} onChange={(e) => setOnlyIncluded(e.target.checked)} />
                仅包含勾选了「加入导出编译」的项目
              </label>
              <label>
                <input type="checkbox" checked={onlyDone} onChange={(e) => setOnlyDone(e.target.checked)} />
                仅导出标记为「完成」状态的章节
              </label>
            </section>
            <section>
              <h3> 中文小说专用排版参数</h3>
              <label>
                <input type="checkbox" checked={paragraphIndent} onChange={(e) => setParagraphIndent(e.target.checked)} />
                首行自动缩进两个全角空格（“　　”）
              </label>
              <label className="export-select">
                章节标题格式
                <select value={headingStyle} onChange={(e) => setHeadingStyle(e.target.value as HeadingStyle)}>
                  {HEADING_STYLES.map(([value, label]) => (
                    <option key={value} value={value}>
                      {label}
                    </option>
                  ))}
                </select>
              </label>
              <label className="export-select">
                段落空行密度
                <select value={blankLinesRule} onChange={(e) => setBlankLinesRule(e.target.value as BlankLinesRule)}>
                  {BLANK_LINE_RULES.map(([value, label]) => (
                    <option key={value} value={value}>
                      {label}
                    </option>
                  ))}
                </select>
              </label>
              <label>
                <input type="checkbox" checked={autoFixPunct} onChange={(e) => setAutoFixPunct(e.target.checked)} />
                允许正文中临近汉字的的英文标点自动更正为全角标点
              </label>
            </section>
          </div>
          <div className="export-report">
            <section>
              <h3> 平台发布字数统计</h3>
              <div className="export-tiles" aria-busy={report === null}>
                <div data-stat="cjk">
                  <span>纯汉字字数</span>
                  <strong>{report ? report.stats.cjkCount : "…"}</strong>
                </div>
                <div data-stat="qidian">
                  <span>起点计算规则</span>
                  <strong>{report ? report.stats.qidianCount : "…"}</strong>
                </div>
                <div data-stat="jinjiang">
                  <span>晋江计算规则</span>
                  <strong>{report ? report.stats.jinjiangCount : "…"}</strong>
                </div>
              </div>
              {report === null && (
                <p className="export-progress" role="status">
                  正在统计全书字数与标点… ({reportProgress}/{entries.length} 章)
                </p>
              )}
            </section>
            {report && <AuditSection audit={report.audit} onFixAll={fixAll} />}
            <section className="export-preview-box">
              <h3> 排版导出效果实时预览 (首章)</h3>
              <pre className={"export-preview" + (previewScrolls ? "" : " is-first-frame")}>{preview}</pre>
            </section>
          </div>
        </div>
        <footer className="export-footer">
          {message && <div className="export-message">{message}</div>}
          {error && <div className="dialog-error">{error}</div>}
          <div className="dialog-actions">
            <button type="button" className="button-secondary" disabled={busy} onClick={onClose}>
              关闭
            </button>
            <button
              type="button"
              className="button-primary export-run"
              disabled={busy || entries.length === 0}
              onClick={() => void runExport()}
            >
              {busy ? "编译编译中..." : `💾 开启物理导出 (${entries.length} 章节)`}
            </button>
          </div>
        </footer>
      </div>
    </div>
  );
}

const pairing = (missing: number) =>
  missing === 0 ? <span className="ok"> 成对无异常</span> : <span className="bad"> 缺失对数: {missing}</span>;

function AuditSection({ audit, onFixAll }: { audit: PunctuationAudit; onFixAll: () => void }) {
  return (
    <section className="export-audit">
      <h3> 中文标点配对健康体检</h3>
      <p>
        双引号 “ ” 配对情况：{pairing(audit.unmatchedQuotes)}
      </p>
      <p>
        全角括号 （ ） 配对情况：{pairing(audit.unmatchedBrackets)}
      </p>
      <p>
        混用英文标点数：
        {audit.mixedEnglishPunct === 0 ? (
          <span className="ok">0 处</span>
        ) : (
          <span className="warn">
            {" 发现 "}
            {audit.mixedEnglishPunct}
            {" 处混用"}
          </span>
        )}
      </p>
      {audit.mixedEnglishPunct > 0 && (
        <button type="button" className="button-secondary" onClick={onFixAll}>
          {" ✨ 标点一键智能修复纠正"}
        </button>
      )}
    </section>
  );
}
