// The dock of zen mode: fixed at the top centre, nearly transparent until
// the pointer is over it.
import type { ZenTheme } from "../host/preferences";
import { useWorkspace, useWorkspaceStore } from "../state/useWorkspace";

const THEME_BUTTONS: { theme: ZenTheme; title: string }[] = [
  { theme: "papyrus", title: "暖沙羊皮纸 (Warm Sand)" },
  { theme: "midnight", title: "深邃夜空 (Midnight Dark)" },
  { theme: "blue", title: "静谧雅绿 (Quiet Green)" },
];

export function ZenDock() {
  const store = useWorkspaceStore();
  const chosen = useWorkspace((s) => s.zenTheme);
  return (
    <div className="zen-dock">
      <span className="zen-dock-text">✨ 专注写心中故事</span>
      {THEME_BUTTONS.map(({ theme, title }) => (
        <button
          type="button"
          key={theme}
          title={title}
          aria-label={title}
          aria-pressed={chosen === theme}
          className={"zen-theme-button zen-swatch-" + theme + (chosen === theme ? " chosen" : "")}
          onClick={() => store.setZenTheme(theme)}
        />
      ))}
      <button type="button" className="zen-exit" onClick={() => store.setZenMode(false)}>
        退出专注 (Esc)
      </button>
    </div>
  );
}
