// The whole book's planning texts, each saved as it is typed.
import { activeProjectOf } from "../../model/library";
import { updateProjectFields } from "../../model/projectEdits";
import { useWorkspace, useWorkspaceStore } from "../../state/useWorkspace";
import type { WorkspaceState } from "../../state/workspaceStore";

type PlanField = "globalOutline" | "worldRules" | "mainPlotline";

const FIELDS: [string, PlanField, string][] = [
  ["全书主线大纲", "globalOutline", "在此梳理小说整本书的主线情节走向与起承转合结构..."],
  ["⚔️ 世界观底层规则", "worldRules", "在此记录底层设定规则、力量体系、历史背景或禁忌条件..."],
  ["📈 故事主脉络", "mainPlotline", "在此记录各条支线、线索的发展轨迹与预定高潮节点..."],
];

export function GlobalPlanTab() {
  return (
    <div className="inspector-section-list">
      {FIELDS.map(([heading, field, placeholder]) => (
        <PlanText key={field} heading={heading} field={field} placeholder={placeholder} />
      ))}
    </div>
  );
}

/** One planning text; it reads only its own field, so typing elsewhere does not render it. */
function PlanText(props: { heading: string; field: PlanField; placeholder: string }) {
  const store = useWorkspaceStore();
  const { field } = props;
  const value = useWorkspace((s: WorkspaceState) => activeProjectOf(s.library)[field] ?? "");
  return (
    <section className="inspector-section">
      <h3>{props.heading}</h3>
      <textarea
        aria-label={props.heading}
        rows={6}
        value={value}
        placeholder={props.placeholder}
        onChange={(e) => store.edit((p) => updateProjectFields(p, { [field]: e.target.value }))}
      />
    </section>
  );
}
