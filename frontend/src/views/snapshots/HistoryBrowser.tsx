// The history browser: two versions of the chapter side by side (split) or
// mixed in one column (unified). Its diff is computed while it is open and
// again only when one of the two compared texts changes.
import { useMemo, useRef } from "react";
import type { CSSProperties } from "react";
import type { Snapshot } from "../../model/records";
import { DiffRunsText } from "./DiffRunsText";
import { historyLines, paneLines } from "./diffLines";
import type { DiffLine } from "./diffLines";
import { CURRENT, MISSING_TITLE, historySide } from "./historySides";
import type { CurrentText, HistorySide } from "./historySides";

export type CompareMode = "split" | "unified";

/** How long a scroll echoed to the other pane is ignored there. */
const SCROLL_ECHO_MS = 50;

export interface HistoryBrowserProps {
  current: CurrentText | null;
  snapshots: readonly Snapshot[];
  base: string;
  compared: string;
  mode: CompareMode;
  firstLineIndent: boolean;
  onBaseChange: (choice: string) => void;
  onComparedChange: (choice: string) => void;
  onModeChange: (mode: CompareMode) => void;
  onRestore: (snapshot: Snapshot) => void;
  onClose: () => void;
}

export function HistoryBrowser(props: HistoryBrowserProps) {
  const base = historySide(props.base, props.current, props.snapshots);
  const compared = historySide(props.compared, props.current, props.snapshots);
  const lines = useMemo(
    () => historyLines(base.content, compared.content),
    [base.content, compared.content],
  );
  const lineStyle: CSSProperties = props.firstLineIndent ? { textIndent: "2em" } : {};

  return (
    <div
      className="dialog-overlay"
      role="presentation"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) props.onClose();
      }}
    >
      <div className="dialog-card history-card" role="dialog" aria-modal="true" aria-label="快照历史浏览器">
        <div className="history-choices">
          <VersionChoice label="基准版本 (旧):" value={props.base} snapshots={props.snapshots} onChange={props.onBaseChange} />
          <VersionChoice
            label="对比版本 (新):"
            value={props.compared}
            snapshots={props.snapshots}
            onChange={props.onComparedChange}
          />
          <div className="history-modes" role="group" aria-label="对比方式">
            <button type="button" aria-pressed={props.mode === "split"} onClick={() => props.onModeChange("split")}>
              双栏对比 (Split)
            </button>
            <button type="button" aria-pressed={props.mode === "unified"} onClick={() => props.onModeChange("unified")}>
              单栏混排 (Unified)
            </button>
          </div>
        </div>
        <div className="history-meta">
          <SideMeta prefix="基准 (" side={base} onRestore={props.onRestore} />
          <SideMeta prefix="对比 (" side={compared} onRestore={props.onRestore} />
        </div>
        {props.mode === "split" ? (
          <SplitPanes lines={lines} baseTitle={base.title} comparedTitle={compared.title} lineStyle={lineStyle} />
        ) : (
          <div className="history-pane history-unified" data-testid="history-unified">
            {lines.map((line, index) => (
              <div key={index} className="history-line" style={lineStyle}>
                {line.length ? <DiffRunsText runs={line} /> : <br />}
              </div>
            ))}
          </div>
        )}
        <div className="dialog-actions">
          <button type="button" className="button-secondary" onClick={props.onClose}>
            关闭浏览器
          </button>
        </div>
      </div>
    </div>
  );
}

const names = (choice: string, snapshots: readonly Snapshot[]) =>
  choice === CURRENT || snapshots.some((snap) => snap.id === choice);

function VersionChoice(props: {
  label: string;
  value: string;
  snapshots: readonly Snapshot[];
  onChange: (choice: string) => void;
}) {
  return (
    <label className="history-choice">
      {props.label}
      <select value={props.value} onChange={(e) => props.onChange(e.target.value)}>
        {/* A choice that names nothing (none yet, or a snapshot dropped by the cap) is shown as
            what the panes show, so that every other choice, "当前正文" too, is a change. */}
        {!names(props.value, props.snapshots) && <option value={props.value}>{props.value === "" ? "" : MISSING_TITLE}</option>}
        <option value={CURRENT}>当前正文</option>
        {props.snapshots.map((snap) => (
          <option key={snap.id} value={snap.id}>
            {"⏳ " + snap.title}
          </option>
        ))}
      </select>
    </label>
  );
}

function SideMeta(props: { prefix: string; side: HistorySide; onRestore: (snapshot: Snapshot) => void }) {
  const { side } = props;
  return (
    <div className="history-side-meta">
      <span>
        {props.prefix + side.title + "):"} {side.words} 字 ({side.time})
      </span>
      <span className="history-note">{side.note}</span>
      {side.snapshot && (
        <button type="button" className="button-secondary" onClick={() => props.onRestore(side.snapshot as Snapshot)}>
          恢复此版本正文
        </button>
      )}
    </div>
  );
}

function SplitPanes(props: { lines: DiffLine[]; baseTitle: string; comparedTitle: string; lineStyle: CSSProperties }) {
  const baseLines = useMemo(() => paneLines(props.lines, "base"), [props.lines]);
  const comparedLines = useMemo(() => paneLines(props.lines, "compared"), [props.lines]);
  const panes = [useRef<HTMLDivElement>(null), useRef<HTMLDivElement>(null)];
  const echoing = useRef(false);

  const follow = (from: number) => {
    if (echoing.current) return;
    const source = panes[from].current;
    const target = panes[1 - from].current;
    if (!source || !target) return;
    echoing.current = true;
    target.scrollTop = source.scrollTop;
    setTimeout(() => {
      echoing.current = false;
    }, SCROLL_ECHO_MS);
  };

  const pane = (index: number, heading: string, lines: DiffLine[]) => (
    <section className="history-split-side">
      <h3>{heading}</h3>
      <div ref={panes[index]} className="history-pane" onScroll={() => follow(index)}>
        {lines.map((line, n) => (
          <div key={n} className="history-line" style={props.lineStyle}>
            <DiffRunsText runs={line} />
          </div>
        ))}
      </div>
    </section>
  );

  return (
    <div className="history-split">
      {pane(0, "🔴 基准版本: " + props.baseTitle, baseLines)}
      {pane(1, "🟢 对比版本: " + props.comparedTitle, comparedLines)}
    </div>
  );
}
