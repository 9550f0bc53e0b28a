// The outline tab: the chapter's synopsis, its scene fields and its goals.
import { useMemo } from "react";
import { updateItem } from "../../model/projectEdits";
import type { BinderItem, BinderStatus, StoryEntity } from "../../model/records";
import { useWorkspace, useWorkspaceStore } from "../../state/useWorkspace";
import { type SceneTextKey, sceneText, withSceneField } from "./sceneFields";
import { selectEntities, selectItem } from "./selectedItem";

const STATUSES: [BinderStatus, string][] = [
  ["idea", "灵感"],
  ["todo", "待写"],
  ["draft", "草稿"],
  ["revising", "修订"],
  ["done", "完成"],
];

type FieldRow = [label: string, key: SceneTextKey, control: "input" | "textarea", placeholder: string];

const TEXT_FIELDS: FieldRow[] = [
  ["故事时间", "time", "input", "如：清晨、三年后"],
  ["本幕冲突", "conflict", "textarea", "本章核心戏剧冲突"],
  ["信息增量", "infoIncrement", "textarea", "透露的秘密或新线索"],
  ["情绪落点", "emotionalPayoff", "input", "如：林动深受打击"],
  ["章节悬念钩子", "chapterHook", "input", "句尾悬念钩子设置"],
];

export function OutlineTab() {
  const store = useWorkspaceStore();
  const item = useWorkspace(selectItem);
  const entities = useWorkspace(selectEntities);
  if (!item) return null;
  const update = (patch: Partial<BinderItem>) => store.edit((p) => updateItem(p, item.id, patch));
  const setField = (key: SceneTextKey, value: string) => update({ metadataJson: withSceneField(item.metadataJson, key, value) });

  return (
    <div className="inspector-section-list">
      <section className="inspector-section">
        <h3>场景摘要</h3>
        <textarea
          aria-label="场景摘要"
          rows={4}
          value={item.synopsis}
          placeholder="这一章发生了什么？它推动了哪条线？"
          onChange={(e) => update({ synopsis: e.target.value })}
        />
      </section>
      {(item.type === "chapter" || item.type === "scene") && (
        <section className="inspector-section">
          <h3>🎬 场景大纲细化</h3>
          <EntityChoice
            label="视角角色 (POV)"
            prefix="👤 "
            empty="👤 请选择 POV 角色"
            entities={entities}
            type="character"
            value={sceneText(item.metadataJson, "povCharacter")}
            onChange={(id) => setField("povCharacter", id)}
          />
          <EntityChoice
            label="关联故事地点"
            prefix="📍 "
            empty="📍 请选择发生地点"
            entities={entities}
            type="location"
            value={sceneText(item.metadataJson, "location")}
            onChange={(id) => setField("location", id)}
          />
          {TEXT_FIELDS.map(([label, key, control, placeholder]) => (
            <label key={key} className="inspector-field">
              {label}
              {control === "input" ? (
                <input value={sceneText(item.metadataJson, key)} placeholder={placeholder} onChange={(e) => setField(key, e.target.value)} />
              ) : (
                <textarea rows={2} value={sceneText(item.metadataJson, key)} placeholder={placeholder} onChange={(e) => setField(key, e.target.value)} />
              )}
            </label>
          ))}
        </section>
      )}
      <section className="inspector-section">
        <h3>写作目标</h3>
        <label className="inspector-field">
          目标字数
          <input
            type="number"
            min={0}
            value={item.targetWordCount}
            onChange={(e) => update({ targetWordCount: e.target.value === "" ? 0 : Math.max(0, Number(e.target.value) || 0) })}
          />
        </label>
        <label className="inspector-field">
          状态
          <select value={item.status || "draft"} onChange={(e) => update({ status: e.target.value as BinderStatus })}>
            {STATUSES.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </label>
      </section>
    </div>
  );
}

function EntityChoice(props: {
  label: string;
  prefix: string;
  empty: string;
  entities: readonly StoryEntity[];
  type: StoryEntity["type"];
  value: string;
  onChange: (id: string) => void;
}) {
  const choices = useMemo(() => props.entities.filter((e) => e.type === props.type), [props.entities, props.type]);
  const missing = props.value !== "" && !choices.some((e) => e.id === props.value);
  return (
    <label className={"inspector-field" + (missing ? " is-missing-reference" : "")}>
      {props.label}
      <select value={props.value} onChange={(e) => props.onChange(e.target.value)}>
        <option value="">{props.empty}</option>
        {missing && (
          <option value={props.value} disabled>
            ⚠️ (已在设定库中删除)
          </option>
        )}
        {choices.map((e) => (
          <option key={e.id} value={e.id}>
            {props.prefix + e.name}
          </option>
        ))}
      </select>
    </label>
  );
}
