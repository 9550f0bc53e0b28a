// The editor of one entity: name, type, aliases, description, the type's
// field set with the notes, and the entity's references in the manuscript.
import type { ReactNode } from "react";
import { entityAliases, fieldText } from "../../model/entityFields";
import type { ReferenceSummary } from "../../model/entityReferences";
import type { EntityType, StoryEntity } from "../../model/records";
import { AliasField } from "./AliasField";
import { NOTES_FIELD, sectionOf, type FieldSpec } from "./entityFieldSets";
import { FIELD_ICONS, typeClass } from "./entityIcons";
import { ReferencePanel } from "./ReferencePanel";

const TYPE_CHOICES: [EntityType, string][] = [
  ["character", "角色 (Character)"],
  ["location", "地点 (Location)"],
  ["organization", "组织 (Organization)"],
  ["term", "术语 (Terminology)"],
];

interface EntityEditorProps {
  entity: StoryEntity;
  summary: ReferenceSummary;
  onUpdateEntity(patch: Partial<StoryEntity>): void;
  onUpdateEntityField(key: string, text: string): void;
  /** The name field lost focus. */
  onNameBlur(): void;
  onOpenChapter(itemId: string): void;
}

export function EntityEditor(props: EntityEditorProps) {
  const { entity } = props;
  const section = sectionOf(entity.type);
  const text = (value: unknown) => (typeof value === "string" ? value : "");
  const field = (spec: FieldSpec) => (
    <EntityField key={spec.key} spec={spec} value={fieldText(entity, spec.key)} onChange={props.onUpdateEntityField} />
  );
  return (
    <div className={"bible-editor " + typeClass(entity.type)}>
      <div className="bible-editor-heading">
        <span className="bible-badge" />
        <input
          className="bible-name"
          value={text(entity.name)}
          placeholder="设定实体名称"
          aria-label="设定实体名称"
          onChange={(e) => props.onUpdateEntity({ name: e.target.value })}
          onBlur={props.onNameBlur}
        />
      </div>
      <div className="bible-row">
        <Labelled label="类型">
          <select
            className="bible-input"
            value={entity.type}
            onChange={(e) => props.onUpdateEntity({ type: e.target.value as EntityType })}
          >
            {TYPE_CHOICES.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </Labelled>
        <Labelled label="别名 / 错别字 alias">
          <AliasField
            key={entity.id}
            aliases={entityAliases(entity)}
            onChange={(aliases) => props.onUpdateEntity({ aliases })}
          />
        </Labelled>
      </div>
      <Labelled label="核心概要描述">
        <textarea
          className="bible-input"
          rows={3}
          value={text(entity.description)}
          placeholder="这个设定在故事中承担什么作用？核心简介..."
          onChange={(e) => props.onUpdateEntity({ description: e.target.value })}
        />
      </Labelled>
      {section && (
        <section className="bible-section">
          <h3>{section.title}</h3>
          {section.rows.map((row) => (
            <div key={row[0].key} className={row.length > 1 ? "bible-row" : undefined}>
              {row.map(field)}
            </div>
          ))}
        </section>
      )}
      {field(NOTES_FIELD)}
      <ReferencePanel entityId={entity.id} name={text(entity.name)} summary={props.summary} onOpenChapter={props.onOpenChapter} />
    </div>
  );
}

function Labelled({ label, children }: { label: ReactNode; children: ReactNode }) {
  return (
    <label className="bible-field">
      <span className="bible-label">{label}</span>
      {children}
    </label>
  );
}

function EntityField({ spec, value, onChange }: { spec: FieldSpec; value: string; onChange(key: string, text: string): void }) {
  const Icon = spec.icon ? FIELD_ICONS[spec.icon] : null;
  const label = (
    <>
      {Icon && <Icon size={14} aria-hidden="true" />}
      {Icon ? " " : ""}
      {spec.label}
    </>
  );
  return (
    <Labelled label={label}>
      {spec.multiline ? (
        <textarea
          className="bible-input"
          rows={3}
          data-field={spec.key}
          value={value}
          placeholder={spec.placeholder}
          onChange={(e) => onChange(spec.key, e.target.value)}
        />
      ) : (
        <input
          className="bible-input"
          data-field={spec.key}
          value={value}
          placeholder={spec.placeholder}
          onChange={(e) => onChange(spec.key, e.target.value)}
        />
      )}
    </Labelled>
  );
}
