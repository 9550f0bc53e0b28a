// Which chapters hold edits that have not yet reached their folder. The
// back end is told whenever that list grows or empties (a few times per
// burst of typing, never per key): it lives in the program's own process,
// which outlives the page's web process, so a page reloaded after its
// process died can tell the writer which chapters to check.
import type { ProjectState } from "../model/records";

const UNTITLED = "未命名";

/** Titles of the binder items whose document records differ between two states of a project. */
export function editedChapters(before: ProjectState, after: ProjectState): string[] {
  if (before.documents === after.documents) return [];
  const kept = new Set(before.documents);
  const titles: string[] = [];
  for (const doc of after.documents) {
    if (kept.has(doc)) continue;
    titles.push(after.binder.find((i) => i.id === doc.binderItemId)?.title || UNTITLED);
  }
  return titles;
}

/** What the writer is told after a reload when chapters may have lost their last words. */
export function lostEditsText(chapters: string[]): string {
  const named = chapters.map((t) => `“${t}”`).join("、");
  return `编辑页面意外退出并已重新载入。章节${named}在退出前约 1 秒内输入的文字可能未保存，请检查。`;
}

export class UnsentEdits {
  private chapters = new Set<string>();
  private send: (chapters: string[]) => void;

  constructor(send: (chapters: string[]) => void) {
    this.send = send;
  }

  /** Edits to these chapters wait to be sent. */
  edited(titles: string[]): void {
    const before = this.chapters.size;
    for (const t of titles) this.chapters.add(t);
    if (this.chapters.size !== before) this.send([...this.chapters]);
  }

  /** Every edit has reached the folder. */
  allSaved(): void {
    if (this.chapters.size === 0) return;
    this.chapters.clear();
    this.send([]);
  }
}
