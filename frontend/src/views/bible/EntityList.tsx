// The story bible's list: one card per entity of the filtered list. The
// selected card is brought into the list's view whenever the selection
// changes, so a new entity, added at the end, is shown at once.
import { memo, useLayoutEffect, useRef } from "react";
import { entityTypeLabel } from "../../model/labels";
import type { StoryEntity } from "../../model/records";
import { typeClass } from "./entityIcons";

interface EntityListProps {
  entities: readonly StoryEntity[];
  selectedId: string | null;
  onSelectEntity(id: string): void;
}

export const EntityList = memo(function EntityList({ entities, selectedId, onSelectEntity }: EntityListProps) {
  const list = useRef<HTMLUListElement>(null);
  // The workspace may select the new entity a moment before the list holds
  // it, so a change of the list's length brings the selected card in too,
  // to the list's middle, where a notice appearing over the workspace does
  // not push it out again. One more look on the next frame: cards drawn for
  // the first time may still change their height.
  const count = entities.length;
  const shownCount = useRef(count);
  useLayoutEffect(() => {
    const grew = count !== shownCount.current;
    shownCount.current = count;
    const bring = () => {
      const ul = list.current;
      const card = ul?.querySelector(".bible-card.active");
      if (!ul || !card) return;
      const l = ul.getBoundingClientRect();
      const c = card.getBoundingClientRect();
      if (c.top < l.top || c.bottom > l.bottom) card.scrollIntoView?.({ block: grew ? "center" : "nearest" });
    };
    bring();
    const frame = requestAnimationFrame(bring);
    return () => cancelAnimationFrame(frame);
  }, [selectedId, count]);
  if (entities.length === 0) {
    return <p className="bible-list-empty">没有匹配的设定，点击右上方按钮添加您的第一个圣经实体！</p>;
  }
  return (
    <ul className="bible-list" ref={list}>
      {entities.map((entity) => (
        <EntityCard key={entity.id} entity={entity} active={entity.id === selectedId} onSelectEntity={onSelectEntity} />
      ))}
    </ul>
  );
});

const EntityCard = memo(function EntityCard({
  entity,
  active,
  onSelectEntity,
}: {
  entity: StoryEntity;
  active: boolean;
  onSelectEntity(id: string): void;
}) {
  const description = typeof entity.description === "string" ? entity.description : "";
  return (
    <li>
      <button
        type="button"
        className={"bible-card " + typeClass(entity.type) + (active ? " active" : "")}
        onClick={() => onSelectEntity(entity.id)}
      >
        <span className="bible-card-tile" />
        <span className="bible-card-text">
          <span className="bible-card-name">{entity.name}</span>
          <span className="bible-card-type">{entityTypeLabel(entity.type) ?? ""}</span>
          <span className="bible-card-description">{description || "还没有描述。"}</span>
        </span>
      </button>
    </li>
  );
});
