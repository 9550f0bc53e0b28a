// The bar across the top: product mark and project title, search with its
// result list, the view switch and the action buttons. It keeps only which
// of its two menus is open.
import { useState } from "react";
import {
  BookOpen,
  CalendarDays,
  ClipboardList,
  Columns2,
  Download,
  GitBranch,
  History,
  PanelRight,
  Save,
  Search,
  Settings,
  Table,
  User,
  UserPlus,
} from "lucide-react";
import { SearchResults } from "./SearchResults";
import { shortcut } from "../host/platform";
import type { ProjectState, SearchHit } from "../model/records";
import type { WorkspaceView } from "../model/view";
import "./topBar.css";


export interface TopBarProps {
  project: ProjectState;
  query: string;
  view: WorkspaceView;
  searchResults?: SearchHit[];
  isZenMode: boolean;
  isSplitScreen: boolean;
  onQueryChange: (query: string) => void;
  onViewChange: (view: WorkspaceView) => void;
  onSelectResult: (itemId: string) => void;
  onAddEntity: () => void;
  onAddSnapshot: () => void;
  onExportTxt: () => void;
  onExportProjectJson: () => void;
  onZenModeToggle: () => void;
  onToggleSplitScreen: () => void;
  onToggleInspector: () => void;
  onOpenSystemSettings: () => void;
  onSaveProject?: () => void;
}

const PLANNING: Array<{ view: WorkspaceView; label: string; icon: typeof ClipboardList }> = [
  { view: "board", label: "剧情板", icon: ClipboardList },
  { view: "outline", label: "大纲表", icon: Table },
  { view: "timeline", label: "时间轴", icon: GitBranch },
];

export function TopBar(props: TopBarProps) {
  const { project, view } = props;
  const [planningOpen, setPlanningOpen] = useState(false);
  const [fileOpen, setFileOpen] = useState(false);
  const results = props.searchResults ?? [];
  const showResults = props.query.trim() !== "" && results.length > 0;
  const planning = PLANNING.find((entry) => entry.view === view);
  const PlanningIcon = planning?.icon ?? ClipboardList;

  const switchTo = (next: WorkspaceView) => {
    setPlanningOpen(false);
    props.onViewChange(next);
  };
  const viewButton = (target: WorkspaceView, label: string, Icon: typeof BookOpen) => (
    <button type="button" className={view === target ? "active" : ""} onClick={() => switchTo(target)}>
      <Icon size={15} /> {label}
    </button>
  );
  const closeMenus = () => {
    setPlanningOpen(false);
    setFileOpen(false);
  };

  return (
    <header className="top-bar">
      {(planningOpen || fileOpen) && <div className="top-bar-cover" onClick={closeMenus} />}
      <div className="product-block">
        <div className="product-tile">
          <BookOpen size={20} />
        </div>
        <div className="product-text">
          <span className="product-name">Quillora</span>
          <h1 className="project-title">{project.title}</h1>
        </div>
      </div>

      <div className="search-area">
        <label className="search-box">
          <Search size={15} />
          <input value={props.query} placeholder="搜索章节、设定、正文" onChange={(event) => props.onQueryChange(event.target.value)} />
        </label>
        {showResults && <SearchResults results={results} onSelect={props.onSelectResult} />}
      </div>

      <nav className="view-switch" aria-label="视图切换">
        {viewButton("write", "稿件", BookOpen)}
        <div className="planning">
          <button type="button" className={planning ? "active" : ""} onClick={() => setPlanningOpen((open) => !open)}>
            <PlanningIcon size={15} /> {planning?.label ?? "大纲规划"} ▾
          </button>
          {planningOpen && (
            <div className="top-menu planning-menu" role="menu">
              {PLANNING.map((entry) => (
                <button key={entry.view} type="button" className={view === entry.view ? "active" : ""} onClick={() => switchTo(entry.view)}>
                  <entry.icon size={14} /> {entry.label}
                </button>
              ))}
            </div>
          )}
        </div>
        {viewButton("bible", "设定库", User)}
        {viewButton("tracker", "创作统计", CalendarDays)}
      </nav>

      <div className="top-actions">
        {typeof project.dirPath === "string" && project.dirPath !== "" && props.onSaveProject && (
          <button type="button" className="icon-button" title={`保存本地项目 (${shortcut("S")})`} onClick={() => props.onSaveProject?.()}>
            <Save size={16} />
          </button>
        )}
        <button type="button" className="icon-button" title="新建设定" onClick={() => props.onAddEntity?.()}>
          <UserPlus size={16} />
        </button>
        <button type="button" className="icon-button" title="创建当前章节快照" onClick={() => props.onAddSnapshot?.()}>
          <History size={16} />
        </button>
        <div className="file-menu-anchor">
          <button type="button" className="text-button" title="备份与导出项目文件" onClick={() => setFileOpen((open) => !open)}>
            <Download size={16} /> 文件 ▾
          </button>
          {fileOpen && (
            <div className="top-menu file-menu" role="menu">
              <button
                type="button"
                onClick={() => {
                  setFileOpen(false);
                  props.onExportTxt();
                }}
              >
                稿件编译导出中心
              </button>
              <button
                type="button"
                onClick={() => {
                  setFileOpen(false);
                  props.onExportProjectJson();
                }}
              >
                备份项目 JSON
              </button>
            </div>
          )}
        </div>
        <button
          type="button"
          className={`icon-button zen-toggle${props.isZenMode ? " on" : ""}`}
          title="禅修专注模式 (Esc)"
          onClick={() => props.onZenModeToggle?.()}
        >
          ✨
        </button>
        <button
          type="button"
          className={`icon-button${props.isSplitScreen ? " tinted" : ""}`}
          title="分屏对照模式"
          onClick={() => props.onToggleSplitScreen?.()}
        >
          <Columns2 size={16} />
        </button>
        <button type="button" className="icon-button" title="切换检查器" onClick={() => props.onToggleInspector?.()}>
          <PanelRight size={16} />
        </button>
        <button type="button" className="icon-button" title="全局系统设置 (关于)" onClick={() => props.onOpenSystemSettings?.()}>
          <Settings size={16} />
        </button>
      </div>
    </header>
  );
}
