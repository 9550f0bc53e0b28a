// The reference summary of the entity shown, recounted only when its id,
// its names, the documents or the binder change: typing in a description
// or a field costs nothing, and an edited chapter is the only one stripped
// and counted again.
import { useMemo, useState } from "react";
import { entityNames, ReferenceCounter, type ReferenceSummary } from "../../model/entityReferences";
import type { BinderItem, DocumentRecord, StoryEntity } from "../../model/records";

const NONE: ReferenceSummary = { totalMentions: 0, totalTagged: 0, occurrences: [] };

export function useReferenceCounter(): ReferenceCounter {
  return useState(() => new ReferenceCounter())[0];
}

export function useReferenceSummary(
  counter: ReferenceCounter,
  entity: StoryEntity | undefined,
  documents: readonly DocumentRecord[],
  binder: readonly BinderItem[],
): ReferenceSummary {
  const id = entity?.id ?? null;
  const namesKey = entity ? entityNames(entity).join("\n") : "";
  // Only the entity's id and names are read, so they, not the record, are the keys.
  return useMemo(() => {
    if (!entity) return NONE;
    counter.forgetOthers(documents);
    return counter.summary(entity, documents, binder);
  }, [counter, id, namesKey, documents, binder]);
}
