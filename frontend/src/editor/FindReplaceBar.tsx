import { BookOpen, CaseSensitive, ChevronDown, ChevronUp, Search, X } from "lucide-react";
import { useEffect, useRef } from "react";
import "./findReplaceBar.css";

export interface FindReplaceBarProps {
  isOpen: boolean;
  onClose: () => void;
  searchTerm: string;
  onSearchTermChange: (text: string) => void;
  replaceTerm: string;
  onReplaceTermChange: (text: string) => void;
  caseSensitive: boolean;
  onCaseSensitiveToggle: () => void;
  globalSearch: boolean;
  onGlobalSearchToggle: () => void;
  currentIndex: number;
  totalMatches: number;
  /** While the whole book is still being searched: documents searched so far, of all. */
  searchProgress?: { searched: number; total: number } | null;
  onFindNext: () => void;
  onFindPrev: () => void;
  onReplace: () => void;
  onReplaceAll: () => void;
}

export function FindReplaceBar(props: FindReplaceBarProps) {
  const searchField = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (props.isOpen) searchField.current?.focus();
  }, [props.isOpen]);
  if (!props.isOpen) return null;

  const hasMatch = props.totalMatches > 0 && props.currentIndex >= 0;
  const counter = hasMatch ? `${props.currentIndex + 1}/${props.totalMatches}` : "0/0";
  const noMatches = props.totalMatches === 0;
  const cannotReplace = noMatches || props.searchTerm === "";
  return (
    <div className="find-replace-bar" role="search">
      <div className="find-field">
        <Search size={14} className="find-field-icon" />
        <input
          ref={searchField}
          placeholder="查找正文内容..."
          value={props.searchTerm}
          onChange={(e) => props.onSearchTermChange(e.target.value)}
        />
        <span className="find-counter" data-testid="find-counter">{counter}</span>
      </div>
      {props.searchProgress && (
        <span className="find-progress" role="status">
          正在搜索… ({props.searchProgress.searched}/{props.searchProgress.total} 章)
        </span>
      )}
      <button type="button" className="find-icon-button" title="上一个匹配项" disabled={noMatches} onClick={props.onFindPrev}>
        <ChevronUp size={16} />
      </button>
      <button type="button" className="find-icon-button" title="下一个匹配项" disabled={noMatches} onClick={props.onFindNext}>
        <ChevronDown size={16} />
      </button>
      <input
        className="replace-field"
        placeholder="替换为..."
        value={props.replaceTerm}
        onChange={(e) => props.onReplaceTermChange(e.target.value)}
      />
      <button type="button" className="find-text-button" title="替换当前高亮项" disabled={cannotReplace} onClick={props.onReplace}>
        替换
      </button>
      <button type="button" className="find-text-button" title="替换所有范围匹配项" disabled={cannotReplace} onClick={props.onReplaceAll}>
        全部替换
      </button>
      <button
        type="button"
        className={"find-icon-button" + (props.caseSensitive ? " is-active" : "")}
        title="区分大小写 (Case Sensitive)"
        aria-pressed={props.caseSensitive}
        onClick={props.onCaseSensitiveToggle}
      >
        <CaseSensitive size={16} />
      </button>
      <button
        type="button"
        className={"find-icon-button" + (props.globalSearch ? " is-active" : "")}
        title="整本书全局检索范围 (Global Search)"
        aria-pressed={props.globalSearch}
        onClick={props.onGlobalSearchToggle}
      >
        <BookOpen size={16} />
      </button>
      <button type="button" className="find-icon-button" title="关闭检索栏 (Esc)" onClick={props.onClose}>
        <X size={16} />
      </button>
    </div>
  );
}
