// Stand-in for the top bar until it lands: the project title, the search box
// with its results, the writing view and the workspace actions.
import { useState } from "react";
import { BookOpen, Columns2, Download, PanelRight, Save, Search } from "lucide-react";
import type { ProjectState, SearchHit } from "../records";

export interface TopBarSlotProps {
  project: ProjectState;
  query: string;
  searchResults: SearchHit[];
  isZenMode: boolean;
  isSplitScreen: boolean;
  onQueryChange(text: string): void;
  onSelectResult(id: string): void;
  onSaveProject(): void;
  onExportProjectJson(): void;
  onZenModeToggle(): void;
  onToggleSplitScreen(): void;
  onToggleInspector(): void;
}

export function TopBarSlot(props: TopBarSlotProps) {
  const [fileMenu, setFileMenu] = useState(false);
  const showResults = props.query.trim() !== "" && props.searchResults.length > 0;
  return (
    <header className="top-bar">
      <div className="product-block">
        <div className="product-tile">
          <BookOpen size={20} />
        </div>
        <div>
          <div className="product-name">Quillora</div>
          <h1 className="project-title">{props.project.title}</h1>
        </div>
      </div>
      <div className="search-area">
        <label className="search-box">
          <Search size={15} />
          <input
            value={props.query}
            placeholder="搜索章节、设定、正文"
            onChange={(e) => props.onQueryChange(e.target.value)}
          />
        </label>
        {showResults && (
          <div className="search-results">
            <div className="search-results-head">找到 {props.searchResults.length} 个全文匹配项 (SQLite FTS5)：</div>
            {props.searchResults.map((hit) => (
              <button type="button" key={hit.itemId + hit.preview} onClick={() => props.onSelectResult(hit.itemId)}>
                <strong>{hit.title}</strong>
                <em>{hit.preview}</em>
              </button>
            ))}
          </div>
        )}
      </div>
      <nav className="view-switch" aria-label="视图切换">
        <button type="button" className="active">
          <BookOpen size={15} /> 稿件
        </button>
      </nav>
      <div className="top-actions">
        {props.project.dirPath && (
          <button type="button" className="icon-button" title="保存本地项目 (Ctrl+S)" onClick={props.onSaveProject}>
            <Save size={16} />
          </button>
        )}
        <div className="menu-anchor">
          <button type="button" className="icon-button" title="备份与导出项目文件" onClick={() => setFileMenu(!fileMenu)}>
            <Download size={16} /> 文件 ▾
          </button>
          {fileMenu && (
            <div className="menu">
              <button
                type="button"
                onClick={() => {
                  setFileMenu(false);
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
          className={"icon-button" + (props.isZenMode ? " on" : "")}
          title="禅修专注模式 (Esc)"
          onClick={props.onZenModeToggle}
        >
          ✨
        </button>
        <button
          type="button"
          className={"icon-button" + (props.isSplitScreen ? " on" : "")}
          title="分屏对照模式"
          onClick={props.onToggleSplitScreen}
        >
          <Columns2 size={16} />
        </button>
        <button type="button" className="icon-button" title="切换检查器" onClick={props.onToggleInspector}>
          <PanelRight size={16} />
        </button>
      </div>
    </header>
  );
}
