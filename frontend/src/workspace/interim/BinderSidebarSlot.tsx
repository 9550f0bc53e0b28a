// Stand-in for the binder sidebar until it lands: the project switcher with
// the project actions, and a flat list of the binder for selecting items.
import { FolderOpen, PenLine, Plus, Trash2 } from "lucide-react";
import type { BinderItem, ProjectLibrary, ProjectState } from "../records";
import { SAMPLE_PROJECT_ID } from "../sampleProject";

export interface BinderSidebarSlotProps {
  library: ProjectLibrary;
  project: ProjectState;
  filteredBinder: BinderItem[];
  itemWordCounts: Record<string, number>;
  selectedWords: number;
  totalWords: number;
  onSwitchProject(id: string): void;
  onRenameProject(): void;
  onDeleteProject(id: string): void;
  onAddProject(): void;
  onOpenDirectory(): void;
  onCreateDirectoryProject(): void;
  onImportSampleProject(): void;
  onShowBackups(): void;
  onSelectItem(id: string): void;
}

export function BinderSidebarSlot(props: BinderSidebarSlotProps) {
  const { project } = props;
  const hasSample = props.library.projects.some((p) => p.id === SAMPLE_PROJECT_ID);
  return (
    <aside className="binder-sidebar">
      <div className="project-panel">
        <div className="panel-label">当前项目</div>
        <div className="project-row">
          <select
            aria-label="当前项目"
            value={project.id}
            onChange={(e) => props.onSwitchProject(e.target.value)}
          >
            {props.library.projects.map((p) => (
              <option key={p.id} value={p.id}>
                {p.title + " " + (p.dirPath ? "📂" : "🌐")}
              </option>
            ))}
          </select>
          <button type="button" className="icon-button" title="重命名当前小说" onClick={props.onRenameProject}>
            <PenLine size={15} />
          </button>
          <button
            type="button"
            className="icon-button danger"
            title="删除当前小说"
            aria-label="删除当前小说"
            onClick={() => props.onDeleteProject(project.id)}
          >
            <Trash2 size={15} />
          </button>
        </div>
        <div className="project-actions">
          <button type="button" title="在默认数据目录中新建小说项目" onClick={props.onAddProject}>
            <Plus size={14} /> 新建小说
          </button>
          <button type="button" title="打开本地文件夹项目" onClick={props.onOpenDirectory}>
            <FolderOpen size={14} /> 打开本地
          </button>
        </div>
        <button type="button" className="wide" title="手动选择文件夹并新建小说项目" onClick={props.onCreateDirectoryProject}>
          <Plus size={14} /> 选择目录新建
        </button>
        {!hasSample && (
          <button type="button" className="wide" onClick={props.onImportSampleProject}>
            💡 导入示例《vade》
          </button>
        )}
        {project.dirPath && (
          <>
            <div className="project-dir" title={project.dirPath}>
              目录: {project.dirPath}
            </div>
            <button type="button" className="wide" title="查看自动备份与系统恢复" onClick={props.onShowBackups}>
              🕒 备份与恢复
            </button>
          </>
        )}
      </div>
      <div className="today-panel">
        当前章节 {props.selectedWords.toLocaleString()} 字，项目累计 {props.totalWords.toLocaleString()} 字
      </div>
      <div className="binder-list">
        <div className="panel-label">稿件</div>
        {props.filteredBinder.map((item) => (
          <button
            type="button"
            key={item.id}
            className={"binder-row type-" + item.type + (item.id === project.selectedItemId ? " active" : "")}
            onClick={() => props.onSelectItem(item.id)}
          >
            <span className="binder-title">{item.title}</span>
            {item.type !== "note" && <span className="binder-words">{(props.itemWordCounts[item.id] ?? 0).toLocaleString()}字</span>}
          </button>
        ))}
      </div>
    </aside>
  );
}
