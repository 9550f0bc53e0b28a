// The scratchpad beside the assistant: one free text for the whole
// application, where outputs can be kept and reworked away from the chapter.

export interface ScratchpadProps {
  text: string;
  onChange: (text: string) => void;
  onClear: () => void;
}

export function Scratchpad(props: ScratchpadProps) {
  return (
    <section className="assistant-scratchpad">
      <div className="assistant-head">
        <span>📝 AI 备忘录 / 草稿临时沙箱</span>
        {props.text && (
          <button type="button" className="icon-button" title="清空草稿箱" onClick={props.onClear}>
            🗑️
          </button>
        )}
      </div>
      <textarea
        aria-label="📝 AI 备忘录 / 草稿临时沙箱"
        rows={4}
        value={props.text}
        placeholder="AI 建议可在此暂存。您可以在此肆意修改、拼接大纲或作备忘，它绝对不会干扰您的最终正文安全。"
        onChange={(e) => props.onChange(e.target.value)}
      />
    </section>
  );
}
