// After a rename: the chapters that still hold the old name, each a way to
// the chapter. Nothing is rewritten.
import type { RenameImpactChapter } from "../../model/entityReferences";

export interface RenameImpact {
  oldName: string;
  newName: string;
  chapters: RenameImpactChapter[];
}

interface RenameImpactDialogProps {
  impact: RenameImpact;
  onOpenChapter(itemId: string): void;
  onClose(): void;
}

export function RenameImpactDialog({ impact, onOpenChapter, onClose }: RenameImpactDialogProps) {
  return (
    <div className="bible-modal-backdrop" onClick={onClose}>
      <div className="bible-modal" role="dialog" aria-modal="true" onClick={(e) => e.stopPropagation()}>
        <header>
          <h3>⚠️ 设定名称变更影响分析</h3>
          <button type="button" className="bible-modal-close" aria-label="关闭" onClick={onClose}>
            ✕
          </button>
        </header>
        <p>
          您将设定名称从 <strong className="bible-old-name">「{impact.oldName}」</strong> 修改为{" "}
          <strong className="bible-new-name">「{impact.newName}」</strong>。
        </p>
        <p className="bible-modal-note">
          系统在以下章节手稿中检测到了旧名称的匹配项。因为直接自动重写文字可能会破坏语境，建议您点击下方章节前往手稿内容中手动审阅或查找替换：
        </p>
        <ul className="bible-impact-list">
          {impact.chapters.map((chapter, index) => (
            <li key={chapter.id + ":" + index}>
              <button type="button" onClick={() => onOpenChapter(chapter.id)}>
                <span>📖 {chapter.title}</span>
                <span>点击跳转写作 ➔</span>
              </button>
            </li>
          ))}
        </ul>
        <button type="button" className="bible-modal-done" onClick={onClose}>
          我知道了，稍后去修改
        </button>
      </div>
    </div>
  );
}
