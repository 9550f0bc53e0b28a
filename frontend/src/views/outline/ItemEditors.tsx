// The editor of one outline column for one item, shared by the table's cells
// and the drawer. Every change goes straight to `onUpdateItem`.
import type { BinderItem, StoryEntity } from "../../model/records";
import { readSceneMetadata, withSceneMetadata } from "../../model/workspaceModel";
import { EntityChooser, StatusChooser } from "./Choosers";
import type { MetadataColumnKey, OutlinerColumn } from "./outlinerColumns";
import { metadataText, parseWordTarget } from "./outlineValues";

export type UpdateItem = (itemId: string, fields: Partial<BinderItem>) => void;

export interface EditorContext {
  characters: readonly StoryEntity[];
  locations: readonly StoryEntity[];
  onUpdateItem: UpdateItem;
}

export function ColumnEditor(props: {
  column: OutlinerColumn;
  item: BinderItem;
  context: EditorContext;
  /** Placeholder in place of the column's own (the drawer words some differently). */
  placeholder?: string;
}) {
  const { column, item, context } = props;
  const update = (fields: Partial<BinderItem>) => context.onUpdateItem(item.id, fields);
  const placeholder = props.placeholder ?? column.placeholder;
  const setMetadata = (key: MetadataColumnKey, value: string) =>
    update({ metadataJson: withSceneMetadata(item.metadataJson, key, value) });

  switch (column.editor) {
    case "title":
      return <input className="title-input" value={item.title} onChange={(e) => update({ title: e.target.value })} />;
    case "status":
      return <StatusChooser value={item.status} onChange={(status) => update({ status })} />;
    case "number":
      return (
        <input
          type="number"
          min={0}
          step={500}
          value={Number.isFinite(item.targetWordCount) ? item.targetWordCount : 0}
          onChange={(e) => update({ targetWordCount: parseWordTarget(e.target.value) })}
        />
      );
    case "multiline":
      return (
        <textarea
          value={item.synopsis}
          placeholder={placeholder}
          onChange={(e) => update({ synopsis: e.target.value })}
        />
      );
  }
  const key = column.key as MetadataColumnKey;
  const value = metadataText(readSceneMetadata(item.metadataJson), key);
  if (column.editor === "character" || column.editor === "location") {
    return (
      <EntityChooser
        kind={column.editor}
        value={value}
        entities={column.editor === "character" ? context.characters : context.locations}
        onChange={(id) => setMetadata(key, id)}
      />
    );
  }
  return <input value={value} placeholder={placeholder} onChange={(e) => setMetadata(key, e.target.value)} />;
}
