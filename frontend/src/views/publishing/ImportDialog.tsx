// Importing manuscripts the writer already has: one file split into
// chapters at its heading lines, or several files as one chapter each. The
// dialog keeps what it holds while closed, for as long as the workspace
// lives. A chosen file is read once; edits of the pattern re-split the text
// already read, once the pattern is valid and the typing pauses. A file that
// is not text is refused, a very large one is taken only when the writer
// agrees, and reading, splitting and building go in slices so that the page
// keeps answering.
import { memo, useEffect, useRef, useState } from "react";
import { CircleHelp, FileText, Loader2, X } from "lucide-react";
import { confirm, notify } from "../../host/notify";
import type { ProjectState } from "../../model/records";
import { countWords } from "../../model/words";
import { LARGE_FILE_BYTES, largeFileQuestion, readFileText } from "./fileText";
import { buildImportedProject, type ImportMode } from "./importProject";
import {
  DEFAULT_CHAPTER_PATTERN,
  headingTest,
  nameWithoutExtension,
  naturalSort,
  splitChaptersInSlices,
  type ImportedChapter,
} from "./importSplit";
import "./publishing.css";

export interface ImportDialogProps {
  isOpen: boolean;
  onClose: () => void;
  /** Hands the new project to the workspace; false when it could not take it. */
  onImportComplete: (project: ProjectState) => Promise<boolean> | void;
}

export const PATTERN_ERROR = "正则表达式语法错误，请检查您的分章规则！";
export const READ_FAILED = "读取文件失败，请确认文件仍然存在且可以读取后重试。";
const RESPLIT_DELAY_MS = 400;

interface FileRow {
  title: string;
  wordCount: number;
}

export function ImportDialog({ isOpen, onClose, onImportComplete }: ImportDialogProps) {
  const [mode, setMode] = useState<ImportMode>("single");
  const [title, setTitle] = useState("");
  const [author, setAuthor] = useState("");
  const [loading, setLoading] = useState(false);
  const [pattern, setPattern] = useState(DEFAULT_CHAPTER_PATTERN);
  const [file, setFile] = useState<File | null>(null);
  // The chosen file's text, in the parts it was read in.
  const [fileText, setFileText] = useState<string[] | null>(null);
  const [chapters, setChapters] = useState<ImportedChapter[]>([]);
  const [files, setFiles] = useState<File[]>([]);
  const [rows, setRows] = useState<FileRow[]>([]);
  const [note, setNote] = useState("");
  const [creating, setCreating] = useState(false);
  // Each read takes a number; a read that ends after a later one started is dropped.
  const readNumber = useRef(0);
  const splitPattern = useRef(DEFAULT_CHAPTER_PATTERN);
  // The novel name as the writer last typed it. Until they type one (or
  // after they clear it), each choice of files names the book anew.
  const typedName = useRef("");
  const nameBook = (name: string) => {
    if (typedName.current === "") setTitle(name);
  };

  // Splits by `nextPattern`, which counts as tried even when it is invalid:
  // the alert comes once per pattern, not again while the writer reads it.
  // A split that a newer read or split overtook leaves the preview alone.
  const split = async (text: string[], nextPattern: string, number: number) => {
    splitPattern.current = nextPattern;
    const test = headingTest(nextPattern);
    if (!test) {
      notify(PATTERN_ERROR);
      return;
    }
    const result = await splitChaptersInSlices(text, test, () => number === readNumber.current);
    if (result) setChapters(result);
  };

  const resplit = async (text: string[], nextPattern: string) => {
    const number = ++readNumber.current;
    setLoading(true);
    try {
      await split(text, nextPattern, number);
    } finally {
      if (number === readNumber.current) setLoading(false);
    }
  };

  useEffect(() => {
    if (fileText === null || pattern === splitPattern.current) return;
    const timer = setTimeout(() => void resplit(fileText, pattern), RESPLIT_DELAY_MS);
    return () => clearTimeout(timer);
  }, [pattern, fileText]);

  const chooseSingle = async (chosen: File | undefined) => {
    if (!chosen) return;
    if (chosen.size > LARGE_FILE_BYTES && !confirm(largeFileQuestion(chosen.name, chosen.size))) return;
    const number = ++readNumber.current;
    setFile(chosen);
    setLoading(true);
    setNote("");
    try {
      const read = await readFileText(chosen);
      if (number !== readNumber.current) return;
      if ("error" in read || read.parts.every((part) => part === "")) {
        setFileText(null);
        setChapters([]);
        if ("error" in read) setNote(read.error);
        return;
      }
      setFileText(read.parts);
      await split(read.parts, pattern, number);
      if (number !== readNumber.current) return;
      nameBook(nameWithoutExtension(chosen.name));
    } catch (err) {
      if (number !== readNumber.current) return;
      console.error("Failed to read the chosen file:", err);
      setFileText(null);
      setChapters([]);
      setNote(READ_FAILED);
    } finally {
      if (number === readNumber.current) setLoading(false);
    }
  };

  const chooseMulti = async (list: FileList | null) => {
    if (!list || list.length === 0) return;
    const sorted = naturalSort(Array.from(list));
    const bytes = sorted.reduce((sum, f) => sum + f.size, 0);
    if (bytes > LARGE_FILE_BYTES && !confirm(largeFileQuestion(sorted.length + " 个文件", bytes))) return;
    const number = ++readNumber.current;
    setFiles(sorted);
    setLoading(true);
    setNote("");
    try {
      const texts: string[] = [];
      for (const f of sorted) {
        const read = await readFileText(f);
        if (number !== readNumber.current) return;
        if ("error" in read) {
          setFiles([]);
          setRows([]);
          setNote(read.error);
          return;
        }
        texts.push(read.parts.join(""));
      }
      setRows(sorted.map((f, i) => ({ title: nameWithoutExtension(f.name), wordCount: countWords(texts[i]) })));
      nameBook("导入的本地小说项目");
    } catch (err) {
      if (number !== readNumber.current) return;
      console.error("Failed to read the chosen files:", err);
      setRows([]);
      setNote(READ_FAILED);
    } finally {
      if (number === readNumber.current) setLoading(false);
    }
  };

  const finish = async (project: ProjectState, done: string) => {
    if ((await onImportComplete(project)) === false) return;
    notify(done);
    onClose();
  };

  const createSingle = async () => {
    if (!title.trim() || chapters.length === 0 || loading || creating) return;
    setCreating(true);
    try {
      const project = await buildImportedProject({
        mode: "single",
        title,
        author,
        fileName: file?.name ?? "",
        chapters: chapters.map((c) => ({ title: c.title, text: c.content })),
      });
      await finish(project, "🎉 恭喜！已成功导入单文件并拆分为 " + chapters.length + " 个章节项目！");
    } finally {
      setCreating(false);
    }
  };

  const createMulti = async () => {
    if (!title.trim() || files.length === 0 || loading || creating) return;
    setLoading(true);
    const texts: string[] = [];
    try {
      for (const f of files) {
        const read = await readFileText(f);
        if ("error" in read) {
          setNote(read.error);
          return;
        }
        texts.push(read.parts.join(""));
      }
    } catch (err) {
      console.error("Failed to read the chosen files:", err);
      setNote(READ_FAILED);
      return;
    } finally {
      setLoading(false);
    }
    setCreating(true);
    try {
      const project = await buildImportedProject({
        mode: "multi",
        title,
        author,
        fileName: "",
        chapters: files.map((f, i) => ({ title: nameWithoutExtension(f.name), text: texts[i] })),
      });
      await finish(project, "🎉 恭喜！已成功批量导入 " + files.length + " 个章节文件项目！");
    } finally {
      setCreating(false);
    }
  };

  if (!isOpen) return null;
  const named = title.trim() !== "";

  return (
    <div
      className="dialog-overlay"
      role="presentation"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div className="dialog-card import-dialog" role="dialog" aria-modal="true" aria-label="导入本地已有小说">
        <div className="dialog-title-row">
          <div>
            <h2 className="dialog-heading">导入本地已有小说</h2>
            <p className="dialog-subline">轻松将已经写作中的小说迁移至Quillora开始极致心流创作</p>
          </div>
          <button type="button" className="dialog-close" aria-label="关闭" onClick={onClose}>
            <X size={16} />
          </button>
        </div>
        <div className="import-modes">
          <button type="button" className={mode === "single" ? "active" : ""} onClick={() => setMode("single")}>
            📖 单文件智能分章 (.txt/.md)
          </button>
          <button type="button" className={mode === "multi" ? "active" : ""} onClick={() => setMode("multi")}>
            📂 多文件批量导入 (多选)
          </button>
        </div>
        <label className="dialog-field">
          小说名称
          <input
            value={title}
            placeholder="请输入小说名称..."
            onChange={(e) => {
              typedName.current = e.target.value;
              setTitle(e.target.value);
            }}
          />
        </label>
        <label className="dialog-field">
          作者笔名
          <input value={author} placeholder="请输入作者笔名..." onChange={(e) => setAuthor(e.target.value)} />
        </label>
        {mode === "single" ? (
          <>
            <label className="dialog-field">
              <span>
                分章识别正则表达式{" "}
                <span title="默认匹配'第一章'、'第1章'等以新行开头的标题">
                  <CircleHelp size={13} />
                </span>
              </span>
              <input className="import-pattern" value={pattern} onChange={(e) => setPattern(e.target.value)} />
            </label>
            <div className="dialog-field">
              选择本地稿件 (.txt/.md)
              <label className="import-pick">
                <input
                  type="file"
                  accept=".txt,.md"
                  onChange={(e) => {
                    void chooseSingle(e.target.files?.[0]);
                    e.target.value = "";
                  }}
                />
                {file ? "已选: " + Array.from(file.name).slice(0, 18).join("") + "..." : "点击上传大文本小说文件"}
              </label>
            </div>
            <div className="dialog-field">
              {"分章预览统计 (共检测出 "}
              {chapters.length}
              {" 章)"}
              <div className="import-list" data-testid="import-preview">
                {loading ? (
                  <p className="import-empty">
                    <Loader2 size={14} className="spin" /> 正在智能切分章节中...
                  </p>
                ) : chapters.length === 0 ? (
                  <p className="import-empty">请先上传本地小说大文本文件。</p>
                ) : (
                  <ChapterRows chapters={chapters} />
                )}
              </div>
            </div>
            {note && <p className="import-note">{note}</p>}
            <button
              type="button"
              className="button-primary"
              disabled={!named || chapters.length === 0 || loading || creating}
              onClick={() => void createSingle()}
            >
              创建并导入新小说项目
            </button>
          </>
        ) : (
          <>
            <div className="dialog-field">
              多选本地章节文件 (.txt/.md)
              <label className="import-pick">
                <input
                  type="file"
                  accept=".txt,.md"
                  multiple
                  onChange={(e) => {
                    void chooseMulti(e.target.files);
                    e.target.value = "";
                  }}
                />
                {files.length > 0
                  ? "已选择 " + files.length + " 个章节文件"
                  : "点击或拖拽多选本地章节文件 (按文件名数字自动排序)"}
              </label>
            </div>
            <div className="dialog-field">
              {"章节列表预览 (共 "}
              {rows.length}
              {" 章)"}
              <div className="import-list" data-testid="import-preview">
                {loading ? (
                  <p className="import-empty">
                    <Loader2 size={14} className="spin" /> 正在加载章节流中...
                  </p>
                ) : rows.length === 0 ? (
                  <p className="import-empty">请点击上方按钮批量多选本地章节文本。</p>
                ) : (
                  <FileRows rows={rows} />
                )}
              </div>
            </div>
            {note && <p className="import-note">{note}</p>}
            <button
              type="button"
              className="button-primary"
              disabled={!named || files.length === 0 || loading || creating}
              onClick={() => void createMulti()}
            >
              创建并批量导入新小说项目
            </button>
          </>
        )}
      </div>
    </div>
  );
}

// The preview lists, apart so that typing in the fields above does not
// re-render hundreds of rows.
const ChapterRows = memo(function ChapterRows({ chapters }: { chapters: ImportedChapter[] }) {
  return chapters.map((c, i) => (
    <div key={i} className="import-row">
      <span>
        {i + 1}. {c.title}
      </span>
      <span>{c.wordCount.toLocaleString()} 字</span>
    </div>
  ));
});

const FileRows = memo(function FileRows({ rows }: { rows: FileRow[] }) {
  return rows.map((r, i) => (
    <div key={i} className="import-row">
      <span>
        <FileText size={13} /> {r.title}
      </span>
      <span>{r.wordCount} 字</span>
    </div>
  ));
});
