// A read-only card of one story entity, to consult beside a chapter in the
// split screen. It shows the chosen entity, else the first of the list.
import type { ReactNode } from "react";
import { MapPin, Sparkles, Tag, User } from "lucide-react";
import { fieldText, shownEntity } from "../../model/entityFields";
import type { StoryEntity } from "../../model/records";

interface EntityReferenceCardProps {
  storyEntities: readonly StoryEntity[];
  selectedEntityId: string | null;
  onSelectEntity(id: string): void;
}

const PREFIXES: Record<string, string> = {
  character: "👤 [角色] ",
  location: "📍 [地点] ",
  organization: "👥 [组织] ",
};
const prefixOf = (type: string) => (Object.hasOwn(PREFIXES, type) ? PREFIXES[type] : "🏷️ [术语] ");

/** The field's text, else the fallback. */
const or = (entity: StoryEntity, key: string, fallback: string) => fieldText(entity, key) || fallback;

/**
 * The first filled field of `keys`, else the fallback. The story bible keeps
 * a character's motive under `goal` and a location's atmosphere under
 * `atmosphere`; the card reads those after its own keys, so it never says
 * nothing is recorded when the bible has it.
 */
const firstFilled = (entity: StoryEntity, keys: string[], fallback: string) =>
  keys.map((key) => fieldText(entity, key)).find((text) => text !== "") ?? fallback;

export function EntityReferenceCard({ storyEntities, selectedEntityId, onSelectEntity }: EntityReferenceCardProps) {
  const entity = shownEntity(storyEntities, selectedEntityId);
  return (
    <div className="entity-card">
      <label className="entity-card-choice">
        <span>
          <Sparkles size={13} aria-hidden="true" /> 快速选择参考设定 (角色/地点/术语)
        </span>
        <select value={entity?.id ?? ""} onChange={(e) => onSelectEntity(e.target.value)}>
          {storyEntities.length === 0 ? (
            <option value="">(暂无可用设定，请去设定库创建)</option>
          ) : (
            storyEntities.map((e) => (
              <option key={e.id} value={e.id}>
                {prefixOf(e.type) + e.name}
              </option>
            ))
          )}
        </select>
      </label>
      {entity ? <CardBody entity={entity} /> : <p className="entity-card-empty">请点击上方菜单或先在设定库创建人物/地点档案！</p>}
    </div>
  );
}

function CardBody({ entity }: { entity: StoryEntity }) {
  const kind = entity.type === "character" ? "character" : entity.type === "location" ? "location" : "other";
  const Icon = kind === "character" ? User : kind === "location" ? MapPin : Tag;
  const subtitle =
    kind === "character" ? "角色小传 • Story Bible Character" : kind === "location" ? "地点规则 • Location Chronicle" : "核心词汇 • Lore Glossary";
  return (
    <>
      <div className={"entity-card-header entity-card-" + kind}>
        <span className="entity-card-tile">
          <Icon size={18} aria-hidden="true" />
        </span>
        <div>
          <h3>{entity.name}</h3>
          <small>{subtitle}</small>
        </div>
      </div>
      {entity.type === "character" && (
        <>
          <div className="entity-card-tiles">
            <Section title="年龄/登场阶段">{or(entity, "age", "未详") + " 岁"}</Section>
            <Section title="角色类别">{or(entity, "role", "主角")}</Section>
          </div>
          <Section title=" 核心动机 & 欲望 (Motives)">{firstFilled(entity, ["motivation", "goal"], "暂未规划动机")}</Section>
          <Section title=" 绝密人设 / 惊天秘密 (Secrets)" className="entity-card-secret">
            {or(entity, "secret", "暂无未公开秘密档案")}
          </Section>
          <Section title=" 关键人际关系 (Relationships)">{or(entity, "relationships", "暂无明确社会关系链")}</Section>
          <Section title=" 人设外貌及性格笔记 (Lore Notes)">{or(entity, "notes", "暂无详细外观性情笔记")}</Section>
        </>
      )}
      {entity.type === "location" && (
        <>
          <Section title="地理区域/所属势力">{or(entity, "region", "未规划地理方位")}</Section>
          <Section title=" 核心生存/活动规则 (Rules & Taboos)" className="entity-card-rules">
            {or(entity, "rules", "本区域未设定核心生存与物理规则。")}
          </Section>
          <Section title="独特感官与氛围渲染 (Atmosphere)">
            {firstFilled(entity, ["notes", "atmosphere"], "暂无详细的声光电感官描述记载")}
          </Section>
        </>
      )}
      {entity.type === "term" && (
        <>
          <div className="entity-card-tiles">
            <Section title="✓ 写作标准正统写法" className="entity-card-correct">
              {entity.name}
            </Section>
            <Section title="✗ 易错拼写/违禁写法" className="entity-card-forbidden">
              {or(entity, "forbiddenSpellings", "暂无易错警告")}
            </Section>
          </div>
          <Section title="核心含义与设定内涵 (Glossary Meaning)">{or(entity, "notes", "暂无词条含义说明笔记")}</Section>
        </>
      )}
    </>
  );
}

function Section({ title, className, children }: { title: string; className?: string; children: ReactNode }) {
  return (
    <section className={"entity-card-section" + (className ? " " + className : "")}>
      <h4>{title}</h4>
      <p>{children}</p>
    </section>
  );
}
