// The entity's references in the manuscript: three figures and one row per
// chapter that mentions or tags it.
import type { ReferenceSummary } from "../../model/entityReferences";
import { useAfterFirstFrame } from "../../state/useAfterFirstFrame";

/**
 * Rows shown in the first frame after another entity is chosen; the rest
 * follow in the task after it. A main character of a long book is named in
 * hundreds of chapters, and building all their rows delayed the picture of
 * the entity the writer clicked.
 */
export const FIRST_FRAME_OCCURRENCES = 30;

const STATUS_WORDS: Record<string, string> = {
  idea: "灵感",
  todo: "待办",
  draft: "初稿",
  revising: "修改中",
  done: "已完成",
};

interface ReferencePanelProps {
  entityId: string;
  name: string;
  summary: ReferenceSummary;
  onOpenChapter(itemId: string): void;
}

export function ReferencePanel({ entityId, name, summary, onOpenChapter }: ReferencePanelProps) {
  const { occurrences } = summary;
  const shown = useAfterFirstFrame(entityId) ? occurrences : occurrences.slice(0, FIRST_FRAME_OCCURRENCES);
  return (
    <section className="bible-references">
      <h3>📖 全文反向引用追踪 (Reverse Referencing)</h3>
      <div className="bible-figures">
        <Figure value={occurrences.length} label="关联章节数" />
        <Figure value={summary.totalMentions} label="文本提及总数" />
        <Figure value={summary.totalTagged} label="显式标注次数" />
      </div>
      {occurrences.length === 0 ? (
        <p className="bible-references-empty">
          🔍 全文手稿中尚未检测到对本设定的提及。您可以在手稿写作时键入 <strong>@{name}</strong> 自动建立标注引用！
        </p>
      ) : (
        // One list per entity: choosing another one drops the old rows with
        // their list in one removal instead of hundreds, and starts at the top.
        <ul key={entityId} className="bible-occurrences">
          {shown.map((o) => (
            <li key={o.id} className="bible-occurrence">
              <span className="bible-occurrence-title">📖 {o.title}</span>
              <span className="bible-occurrence-status">{Object.hasOwn(STATUS_WORDS, o.status) ? STATUS_WORDS[o.status] : o.status}</span>
              {o.taggedCount > 0 && <span className="bible-occurrence-tagged">🔗 {o.taggedCount} 处标注</span>}
              {o.textCount > 0 && <span className="bible-occurrence-mentions">✍️ {o.textCount} 次提及</span>}
              <button type="button" title="点击跳转到该章节写作" onClick={() => onOpenChapter(o.id)}>
                跳转写作 ➔
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

function Figure({ value, label }: { value: number; label: string }) {
  return (
    <div className="bible-figure">
      <strong>{value}</strong>
      <span>{label}</span>
    </div>
  );
}
