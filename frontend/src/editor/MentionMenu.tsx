import { entityTypeLabel } from "../model/labels";
import type { StoryEntity } from "../model/records";
import type { FloatingPosition } from "./floatingPosition";
import { entityIcon } from "./mention";

export function MentionMenu(props: {
  position: FloatingPosition;
  rows: StoryEntity[];
  highlighted: number;
  onHighlight: (index: number) => void;
  onPick: (entity: StoryEntity) => void;
}) {
  return (
    <div
      className={"mention-menu" + (props.position.hidden ? " is-anchor-hidden" : "")}
      style={{ left: props.position.left, top: props.position.top }}
      onMouseDown={(e) => e.preventDefault()}
    >
      <div className="mention-menu-header">📚 快速引用设定 (@)</div>
      {props.rows.length === 0 ? (
        <div className="mention-menu-empty">🔍 未找到匹配设定</div>
      ) : (
        props.rows.map((entity, i) => (
          <div
            key={entity.id}
            role="option"
            aria-selected={i === props.highlighted}
            className={"mention-row" + (i === props.highlighted ? " is-highlighted" : "")}
            onMouseEnter={() => props.onHighlight(i)}
            onClick={() => props.onPick(entity)}
          >
            <span className="mention-icon">{entityIcon(entity.type)}</span>
            <span className="mention-name">{entity.name}</span>
            <span className="mention-type">{entityTypeLabel(entity.type) ?? "术语"}</span>
          </div>
        ))
      )}
    </div>
  );
}
