// The side drawer that edits one chapter in full, through the same edits as
// the table. Focusing its editors leaves the selected item as it is.
import { Fragment } from "react";
import { X } from "lucide-react";
import type { BinderItem } from "../../model/records";
import { ColumnEditor, type EditorContext } from "./ItemEditors";
import { OUTLINER_COLUMNS, type OutlinerColumnKey } from "./outlinerColumns";

const column = (key: OutlinerColumnKey) => OUTLINER_COLUMNS.find((c) => c.key === key)!;

/** The drawer's one-line fields after the choosers: label, column, placeholder. */
const TEXT_FIELDS: ReadonlyArray<[string, OutlinerColumnKey, string]> = [
  ["故事时间", "time", "如：清晨、三年后"],
  ["本幕戏剧冲突", "conflict", "请输入本幕核心戏剧冲突"],
  ["信息增量", "infoIncrement", "透露的秘密或新线索"],
  ["情绪落点", "emotionalPayoff", "如：林动深受打击"],
  ["章节悬念钩子 (Hook)", "chapterHook", "句尾悬念钩子设置"],
];

export function OutlineDrawer(props: { item: BinderItem; context: EditorContext; onClose: () => void }) {
  const { item, context } = props;
  const field = (label: string, key: OutlinerColumnKey, placeholder?: string) => (
    <label className={"drawer-field field-" + key}>
      <span>{label}</span>
      <ColumnEditor column={column(key)} item={item} context={context} placeholder={placeholder} />
    </label>
  );
  return (
    <div className="drawer-overlay" onClick={props.onClose}>
      <aside className="outline-drawer" role="dialog" aria-label="📖 章节大纲详情编辑" onClick={(e) => e.stopPropagation()}>
        <header>
          <h3>📖 章节大纲详情编辑</h3>
          <button type="button" className="icon-button" aria-label="关闭" onClick={props.onClose}>
            <X size={18} />
          </button>
        </header>
        {field("章节标题", "title")}
        <div className="drawer-pair">
          {field("写作状态", "status")}
          {field("目标字数", "targetWordCount")}
        </div>
        <div className="drawer-pair">
          {field("视角角色 (POV)", "povCharacter")}
          {field("关联故事地点", "location")}
        </div>
        {TEXT_FIELDS.map(([label, key, placeholder]) => (
          <Fragment key={key}>{field(label, key, placeholder)}</Fragment>
        ))}
        {field("剧情大纲摘要", "synopsis", "详细描述这一章发生了什么故事剧情...")}
      </aside>
    </div>
  );
}
