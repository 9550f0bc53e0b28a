// The inspector at the right of the workspace: five tabs about the selected
// chapter. The open tab is remembered across restarts. Every tab stays
// mounted while the inspector is shown, so an AI output, a filter or the
// history browser's choices survive a look at another tab; each tab reads
// only what it shows, and the one that follows the chapter's text (the
// comments) renders only while its tab is open.
import { useState } from "react";
import { STORAGE_KEYS, readText, writeText } from "../../host/storageKeys";
import { AssistantSlot } from "../assistant/AssistantSlot";
import { SnapshotsSlot } from "../snapshots/SnapshotsSlot";
import { AuditTab } from "./AuditTab";
import { GlobalPlanTab } from "./GlobalPlanTab";
import { OutlineTab } from "./OutlineTab";
import "./inspector.css";

type TabId = "outline" | "ai" | "globalPlan" | "audit" | "history";

const TABS: [TabId, string, string][] = [
  ["outline", "✍️ 大纲", "章节大纲与场景细化"],
  ["ai", "🤖 AI灵感", "AI 灵感库与写作助手"],
  ["globalPlan", "🧭 全局规划", "作品全局规划面板（大纲、世界观与主脉络）"],
  ["audit", "🔍 修订体检", "一致性与修订任务校对"],
  ["history", "⏳ 历史", "快照版本对比与回滚"],
];

function storedTab(): TabId {
  const stored = readText(STORAGE_KEYS.inspectorActiveTab);
  return TABS.find(([id]) => id === stored)?.[0] ?? "outline";
}

export function InspectorSlot() {
  const [tab, setTab] = useState<TabId>(storedTab);
  const open = (next: TabId) => {
    setTab(next);
    writeText(STORAGE_KEYS.inspectorActiveTab, next);
  };
  return (
    <div className="inspector-panel">
      <div className="inspector-tabs" role="tablist">
        {TABS.map(([id, label, tooltip]) => (
          <button key={id} type="button" role="tab" aria-selected={tab === id} title={tooltip} onClick={() => open(id)}>
            {label}
          </button>
        ))}
      </div>
      <div className="inspector-body" role="tabpanel" hidden={tab !== "outline"}>
        <OutlineTab />
      </div>
      <div className="inspector-body" role="tabpanel" hidden={tab !== "ai"}>
        <AssistantSlot />
      </div>
      <div className="inspector-body" role="tabpanel" hidden={tab !== "globalPlan"}>
        <GlobalPlanTab />
      </div>
      <div className="inspector-body" role="tabpanel" hidden={tab !== "audit"}>
        <AuditTab open={tab === "audit"} />
      </div>
      <div className="inspector-body" role="tabpanel" hidden={tab !== "history"}>
        <SnapshotsSlot />
      </div>
    </div>
  );
}
