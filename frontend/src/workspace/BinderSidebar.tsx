// The left rail: project switcher and project actions, today's progress and
// the outline of the current project. It keeps only which rows are collapsed
// and which context menu is open; every change goes out through a callback.
import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { BookOpen, FileText, FilePlus, Folder, FolderOpen, Pen, Plus, Target, Trash2 } from "lucide-react";
import { BinderContextMenu, type BinderMenuActions } from "./BinderContextMenu";
import { BinderRow } from "./BinderRow";
import { binderDepth, expandPathTo, placeContextMenu, visibleRows } from "../model/binderTree";
import { grouped } from "../model/labels";
import { SAMPLE_PROJECT_ID } from "../model/sampleProject";
import type { BinderItem, ProjectLibrary, ProjectState } from "../model/records";
import { useAfterFirstFrame } from "../state/useAfterFirstFrame";
import "./binderSidebar.css";

const TODAY_GOAL = 2000;

/**
 * Rows drawn in the first frame that shows a long outline: more than a tall
 * window's sidebar holds. A 500-chapter book's rows, each with its icons,
 * would otherwise hold back the picture of the chapter and the counts.
 */
export const FIRST_FRAME_ROWS = 80;

export interface BinderSidebarProps extends BinderMenuActions {
  library: ProjectLibrary;
  project: ProjectState;
  filteredBinder: BinderItem[];
  /** The counts; null while the book's texts are being read from its folder (never shown as 0). */
  selectedWords: number | null;
  totalWords: number | null;
  itemWordCounts: Record<string, number> | null;
  onAddProject: () => void;
  onSwitchProject: (projectId: string) => void;
  onOpenDirectory: () => void;
  onCreateDirectoryProject: () => void;
  onShowBackups: () => void;
  onImportNovelClick: () => void;
  onImportSampleProject?: () => void;
  onRenameProject?: () => void;
  onDeleteProject?: (projectId: string) => void;
  onSelectItem: (itemId: string) => void;
  onAddVolume?: () => void;
}

interface OpenMenu {
  itemId: string;
  left: number;
  top: number;
}

export function BinderSidebar(props: BinderSidebarProps) {
  const { project, filteredBinder, itemWordCounts } = props;
  const binder = project.binder;
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(() => new Set());
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  // The latest callbacks, for the rows' handlers, which stay the same so
  // that unchanged rows need not draw again.
  const latest = useRef(props);
  latest.current = props;

  // Another project starts fully expanded, with no menu open.
  const [shownProjectId, setShownProjectId] = useState(project.id);
  if (shownProjectId !== project.id) {
    setShownProjectId(project.id);
    setCollapsed(new Set());
    setMenu(null);
  }

  // The selected row is never hidden by a collapse.
  useEffect(() => {
    setCollapsed((current) => expandPathTo(project.selectedItemId, binder, current));
  }, [binder, project.selectedItemId]);

  useEffect(() => {
    if (!menu) return;
    const close = () => setMenu(null);
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close();
    };
    window.addEventListener("click", close);
    window.addEventListener("contextmenu", close);
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("click", close);
      window.removeEventListener("contextmenu", close);
      window.removeEventListener("keydown", onKey);
    };
  }, [menu]);

  const rows = useMemo(() => visibleRows(filteredBinder, binder, collapsed), [filteredBinder, binder, collapsed]);
  // The rest of a long outline follows from the task after its first frame,
  // once per project shown (and again only should it grow long once more).
  const allRows = useAfterFirstFrame(`${project.id}:${rows.length > FIRST_FRAME_ROWS}`);
  const shownRows = allRows ? rows : rows.slice(0, FIRST_FRAME_ROWS);
  const parents = useMemo(() => new Set(binder.map((item) => item.parentId).filter(Boolean)), [binder]);
  const hasDisclosure = (item: BinderItem) => (item.type === "volume" || item.type === "scene") && parents.has(item.id);

  const expand = (id: string) =>
    setCollapsed((current) => {
      if (!current.has(id)) return current;
      const next = new Set(current);
      next.delete(id);
      return next;
    });

  const openMenu = useCallback((event: MouseEvent, itemId: string, x: number, y: number) => {
    // The window's listeners close the menu; this event must not reach them.
    event.preventDefault();
    event.stopPropagation();
    latest.current.onSelectItem(itemId);
    setMenu({ itemId, ...placeContextMenu(x, y, window.innerWidth, window.innerHeight) });
  }, []);
  const clickRow = useCallback((itemId: string, disclosure: boolean) => {
    latest.current.onSelectItem(itemId);
    if (disclosure) {
      setCollapsed((current) => {
        const next = new Set(current);
        if (!next.delete(itemId)) next.add(itemId);
        return next;
      });
    }
  }, []);

  const menuItem = menu ? binder.find((item) => item.id === menu.itemId) : undefined;
  const sampleMissing = !props.library.projects.some((p) => p.id === SAMPLE_PROJECT_ID);
  const hasFolder = typeof project.dirPath === "string" && project.dirPath !== "";
  const progress = Math.min(((props.selectedWords ?? 0) / TODAY_GOAL) * 100, 100);

  return (
    <aside className="binder-sidebar">
      <section className="project-panel">
        <label className="panel-label" htmlFor="project-chooser">
          当前项目
        </label>
        <div className="project-chooser-row">
          <select id="project-chooser" value={project.id} onChange={(event) => props.onSwitchProject(event.target.value)}>
            {props.library.projects.map((p) => (
              <option key={p.id} value={p.id}>
                {`${p.title} ${p.dirPath ? "📂" : "🌐"}`}
              </option>
            ))}
          </select>
          {props.onRenameProject && (
            <button type="button" className="icon-button" title="重命名当前小说" onClick={() => props.onRenameProject?.()}>
              <Pen size={15} />
            </button>
          )}
          {props.onDeleteProject && (
            <button
              type="button"
              className="icon-button danger"
              title="删除当前小说"
              aria-label="删除当前小说"
              onClick={() => props.onDeleteProject?.(project.id)}
            >
              <Trash2 size={15} />
            </button>
          )}
        </div>
        <div className="project-actions">
          <button type="button" title="在默认数据目录中新建小说项目" onClick={() => props.onAddProject?.()}>
            <Plus size={14} /> 新建小说
          </button>
          <button type="button" title="打开本地文件夹项目" onClick={() => props.onOpenDirectory?.()}>
            <FolderOpen size={14} /> 打开本地
          </button>
          <button type="button" className="wide" title="手动选择文件夹并新建小说项目" onClick={() => props.onCreateDirectoryProject?.()}>
            <Plus size={14} /> 选择目录新建
          </button>
          <button type="button" className="wide" title="智能分章或批量导入本地已有稿件 (.txt/.md)" onClick={() => props.onImportNovelClick?.()}>
            📥 导入本地小说
          </button>
          {props.onImportSampleProject && sampleMissing && (
            <button
              type="button"
              className={`wide${props.library.projects.length <= 1 ? " pulse" : ""}`}
              title="导入官方经典悬疑小说示例《vade》，一秒体验全部高级功能"
              onClick={() => props.onImportSampleProject?.()}
            >
              💡 导入示例《vade》
            </button>
          )}
          {hasFolder && (
            <>
              <div className="project-dir" title={project.dirPath}>
                目录: {project.dirPath}
              </div>
              <button type="button" className="wide" title="查看自动备份与系统恢复" onClick={() => props.onShowBackups?.()}>
                🕒 备份与恢复
              </button>
            </>
          )}
        </div>
      </section>

      <section className="today-panel">
        <div className="today-line">
          <Target size={14} />
          <span>今日目标</span>
          <strong>{grouped(TODAY_GOAL)}</strong>
        </div>
        <div className="today-bar">
          <div className="today-fill" style={{ width: `${progress}%` }} />
        </div>
        <div className="today-words">
          {props.selectedWords === null || props.totalWords === null
            ? "正在从项目文件夹读取正文，字数稍后显示"
            : `当前章节 ${grouped(props.selectedWords)} 字，项目累计 ${grouped(props.totalWords)} 字`}
        </div>
      </section>

      <section className="binder-panel">
        <header className="binder-header">
          <h2>稿件</h2>
          <div className="binder-header-buttons">
            {props.onAddVolume && (
              <button type="button" className="icon-button" title="新建分卷 (卷)" onClick={() => props.onAddVolume?.()}>
                <Folder size={15} />
              </button>
            )}
            {props.onAddScene && (
              <button type="button" className="icon-button" title="新建单元 (节/场景)" onClick={() => props.onAddScene?.(project.selectedItemId)}>
                <FileText size={15} />
              </button>
            )}
            <button type="button" className="icon-button" title="新建章节 (章)" onClick={() => props.onAddChapter(project.selectedItemId)}>
              <BookOpen size={15} />
            </button>
            {props.onAddNote && (
              <button type="button" className="icon-button" title="新建灵感/资料笔记" onClick={() => props.onAddNote?.()}>
                <FilePlus size={15} />
              </button>
            )}
          </div>
        </header>
        <ul className="binder-tree">
          {shownRows.map((item) => (
            <BinderRow
              key={item.id}
              id={item.id}
              type={item.type}
              title={item.title}
              status={item.status}
              includeInCompile={item.includeInCompile}
              depth={binderDepth(item, binder)}
              active={item.id === project.selectedItemId}
              disclosure={hasDisclosure(item)}
              collapsed={collapsed.has(item.id)}
              words={itemWordCounts ? itemWordCounts[item.id] ?? 0 : null}
              tooltips={menu === null}
              onClick={clickRow}
              onMenu={openMenu}
            />
          ))}
        </ul>
      </section>

      {menu && menuItem && (
        <BinderContextMenu
          item={menuItem}
          binder={binder}
          left={menu.left}
          top={menu.top}
          actions={props}
          onExpand={expand}
          onClose={() => setMenu(null)}
        />
      )}
    </aside>
  );
}
