// The choosers of the outline table and its drawer: status, and the
// point-of-view character or location of a chapter.
import { useState } from "react";
import type { BinderStatus, StoryEntity } from "../../model/records";
import { isMissingRef } from "./outlineValues";

export const STATUS_OPTIONS: ReadonlyArray<{ status: BinderStatus; label: string }> = [
  { status: "idea", label: "💡 灵感" },
  { status: "todo", label: "📝 待写" },
  { status: "draft", label: "✍️ 草稿" },
  { status: "revising", label: "🔬 修订" },
  { status: "done", label: "✓ 完成" },
];

export function StatusChooser(props: {
  value: string;
  onChange: (status: BinderStatus) => void;
  className?: string;
}) {
  return (
    <select className={props.className} value={props.value} onChange={(e) => props.onChange(e.target.value as BinderStatus)}>
      {STATUS_OPTIONS.map((option) => (
        <option key={option.status} value={option.status}>
          {option.label}
        </option>
      ))}
    </select>
  );
}

export type EntityKind = "character" | "location";

const KIND_TEXT: Record<EntityKind, { icon: string; placeholder: string }> = {
  character: { icon: "👤 ", placeholder: "👤 请选择 POV 角色" },
  location: { icon: "📍 ", placeholder: "📍 请选择发生地点" },
};

/**
 * A chooser of story entities. Until the writer reaches for it, it holds only
 * the option it shows: a table of hundreds of rows then builds its full lists
 * of characters and locations one chooser at a time, not all up front.
 */
export function EntityChooser(props: {
  kind: EntityKind;
  value: string;
  entities: readonly StoryEntity[];
  onChange: (id: string) => void;
}) {
  const { kind, value, entities } = props;
  const [filled, setFilled] = useState(false);
  const missing = isMissingRef(value, entities);
  const { icon, placeholder } = KIND_TEXT[kind];
  const shown = filled ? entities : entities.filter((entity) => entity.id === value);
  const fill = () => {
    if (!filled) setFilled(true);
  };
  return (
    <select
      className={"entity-chooser" + (missing ? " missing-ref" : "")}
      value={value}
      onMouseDown={fill}
      onFocus={fill}
      onKeyDown={fill}
      onChange={(e) => props.onChange(e.target.value)}
    >
      <option value="">{placeholder}</option>
      {missing && (
        <option value={value} disabled>
          ⚠️ (已在设定库中删除)
        </option>
      )}
      {shown.map((entity) => (
        <option key={entity.id} value={entity.id}>
          {icon + entity.name}
        </option>
      ))}
    </select>
  );
}
