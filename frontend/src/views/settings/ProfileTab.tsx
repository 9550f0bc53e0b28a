// The writer's profile and the editor's typography.
export const FONT_CHOICES = [
  ["serif", "📜 古典宋体"],
  ["kaiti", "🌸 温润楷体"],
  ["sans", "💻 现代黑体"],
  ["fangsong", "🏛️ 雅致仿宋"],
  ["monospace", "📟 极客等宽"],
] as const;
export const FONT_SIZE_CHOICES = [
  ["16px", "16px 较小"],
  ["18px", "18px 适中"],
  ["19px", "19px 经典"],
  ["21px", "21px 较大"],
  ["24px", "24px 特大"],
] as const;
export const LINE_HEIGHT_CHOICES = [
  ["1.6", "1.6 紧凑"],
  ["1.8", "1.8 舒适"],
  ["2.0", "2.0 经典"],
  ["2.2", "2.2 宽敞"],
] as const;

/** The number field's value as a target: empty or unreadable gives 0. */
export function targetFromField(text: string): number {
  const value = Number(text);
  return text.trim() === "" || !Number.isFinite(value) ? 0 : value;
}

export interface ProfileTabProps {
  author: string;
  targetWordCount: number;
  font: string;
  fontSize: string;
  lineHeight: string;
  onAuthorChange(value: string): void;
  onTargetChange(value: number): void;
  onFontChange(value: string): void;
  onFontSizeChange(value: string): void;
  onLineHeightChange(value: string): void;
  onResetGuide(): void;
}

function Choice(props: { label: string; value: string; choices: readonly (readonly [string, string])[]; onChange(v: string): void }) {
  return (
    <label className="settings-field">
      <span>{props.label}</span>
      <select value={props.value} onChange={(e) => props.onChange(e.target.value)}>
        {props.choices.map(([value, label]) => (
          <option key={value} value={value}>
            {label}
          </option>
        ))}
      </select>
    </label>
  );
}

export function ProfileTab(props: ProfileTabProps) {
  return (
    <section className="settings-section">
      <h3>写作者基本配置</h3>
      <label className="settings-field">
        <span>默认作者笔名</span>
        <input type="text" placeholder="未命名作者" value={props.author} onChange={(e) => props.onAuthorChange(e.target.value)} />
      </label>
      <label className="settings-field">
        <span>全书默认创作目标字数</span>
        <input
          type="number"
          value={props.targetWordCount}
          onChange={(e) => props.onTargetChange(targetFromField(e.target.value))}
        />
      </label>
      <Choice label="写作字体" value={props.font} choices={FONT_CHOICES} onChange={props.onFontChange} />
      <Choice label="写作字号" value={props.fontSize} choices={FONT_SIZE_CHOICES} onChange={props.onFontSizeChange} />
      <Choice label="写作行距" value={props.lineHeight} choices={LINE_HEIGHT_CHOICES} onChange={props.onLineHeightChange} />
      <h3>系统辅助操作</h3>
      <button type="button" className="settings-secondary" onClick={props.onResetGuide}>
        重新运行新手引导教程
      </button>
    </section>
  );
}
