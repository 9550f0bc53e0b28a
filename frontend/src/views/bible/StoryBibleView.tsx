// The story bible: the project's characters, locations, organizations and
// terms, one edited at a time, with the chapters that refer to it and, after
// a rename, the chapters that still use the old name.
import { useState } from "react";
import type { AiSettings } from "../../model/aiProviders";
import type { BinderItem, DocumentRecord, EntityType, StoryEntity } from "../../model/records";
import { CharacterInterviewDialog } from "../assistant/CharacterInterviewDialog";
import { EntityEditor } from "./EntityEditor";
import { typeClass } from "./entityIcons";
import { EntityList } from "./EntityList";
import { RenameImpactDialog, type RenameImpact } from "./RenameImpactDialog";
import { useReferenceCounter, useReferenceSummary } from "./useReferenceSummary";
import "./bible.css";

export interface StoryBibleViewProps {
  /** The entities to list, filtered by the search text. */
  entities: readonly StoryEntity[];
  selectedEntity: StoryEntity | undefined;
  documents: readonly DocumentRecord[];
  binder: readonly BinderItem[];
  /** Handed to the character interview. */
  aiSettings: AiSettings;
  onAddEntity(type: EntityType): void;
  onSelectEntity(id: string): void;
  onUpdateEntity(patch: Partial<StoryEntity>): void;
  onUpdateEntityField(key: string, text: string): void;
  onSelectItem(itemId: string): void;
  onViewChange(view: string): void;
}

const NEW_BUTTONS: [EntityType, string][] = [
  ["character", "新角色"],
  ["location", "新地点"],
  ["organization", "新组织"],
  ["term", "新术语"],
];

export function StoryBibleView(props: StoryBibleViewProps) {
  const { selectedEntity: entity, documents, binder } = props;
  const counter = useReferenceCounter();
  const summary = useReferenceSummary(counter, entity, documents, binder);

  // The name as it was when the entity was selected or last examined.
  const [examined, setExamined] = useState<{ id: string; name: string } | null>(null);
  if (entity && examined?.id !== entity.id) setExamined({ id: entity.id, name: entity.name });
  const [impact, setImpact] = useState<RenameImpact | null>(null);
  const [interviewing, setInterviewing] = useState(false);

  const checkRename = () => {
    if (!entity || examined?.id !== entity.id) return;
    const oldName = examined.name;
    if (oldName.trim() === "" || oldName.trim() === entity.name.trim()) return;
    const chapters = counter.renameImpact(oldName, documents, binder);
    if (chapters.length > 0) setImpact({ oldName, newName: entity.name, chapters });
    setExamined({ id: entity.id, name: entity.name });
  };

  const openChapter = (itemId: string) => {
    props.onSelectItem(itemId);
    props.onViewChange("write");
  };
  const openImpactChapter = (itemId: string) => {
    setImpact(null);
    // A chapter removed since the dialog opened is not selected.
    if (binder.some((item) => item.id === itemId)) openChapter(itemId);
  };

  return (
    <div className="story-bible">
      <header className="bible-header">
        <div>
          <small>故事圣经</small>
          <h2>设定库与圣经 Bible</h2>
        </div>
        <div className="bible-actions">
          <button type="button" className="bible-interview" onClick={() => setInterviewing(true)}>
            🎭 角色 AI 采访
          </button>
          {NEW_BUTTONS.map(([type, label]) => (
            <button key={type} type="button" className={"bible-new " + typeClass(type)} onClick={() => props.onAddEntity(type)}>
              {label}
            </button>
          ))}
        </div>
      </header>
      <div className="bible-columns">
        <EntityList entities={props.entities} selectedId={entity?.id ?? null} onSelectEntity={props.onSelectEntity} />
        {entity ? (
          <EntityEditor
            entity={entity}
            summary={summary}
            onUpdateEntity={props.onUpdateEntity}
            onUpdateEntityField={props.onUpdateEntityField}
            onNameBlur={checkRename}
            onOpenChapter={openChapter}
          />
        ) : (
          <div className="bible-editor-empty">
            <span className="bible-empty-icon entity-type-character" />
            <p>从左侧选择一个设定，或点击右上方新建一个。</p>
            <p>完整的故事圣经帮助您保持世界观、人物性格与术语在数百万字中的一致性。</p>
          </div>
        )}
      </div>
      <CharacterInterviewDialog
        open={interviewing}
        onClose={() => setInterviewing(false)}
        entities={props.entities as StoryEntity[]}
        settings={props.aiSettings}
        initialCharacterId={entity?.type === "character" ? entity.id : null}
      />
      {impact && (
        <RenameImpactDialog impact={impact} onOpenChapter={openImpactChapter} onClose={() => setImpact(null)} />
      )}
    </div>
  );
}
