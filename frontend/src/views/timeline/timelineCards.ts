// Timeline cards live in a binder item's metadata text, under `timelineCards`
// and then the thread id. The text comes from storage and may hold anything:
// whatever is not a plain object reads as empty, so showing or saving a card
// never throws and never loses the item's other metadata keys.

type JsonObject = Record<string, unknown>;

const isPlainObject = (value: unknown): value is JsonObject =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The metadata object of a `metadataJson` text; `{}` when it is empty, broken or not an object. */
export function readMetadata(metadataJson: string | null | undefined): JsonObject {
  if (!metadataJson) return {};
  try {
    const parsed: unknown = JSON.parse(metadataJson);
    return isPlainObject(parsed) ? parsed : {};
  } catch {
    return {};
  }
}

/** The cards object of a metadata object; `{}` when missing or not an object. */
export function cardsOf(metadata: JsonObject): JsonObject {
  const cards = metadata.timelineCards;
  return isPlainObject(cards) ? cards : {};
}

/** The card text of an item on a thread; empty when missing or not a text. */
export function cardText(metadataJson: string | null | undefined, threadId: string): string {
  return cardFrom(cardsOf(readMetadata(metadataJson)), threadId);
}

/** One thread's card text from an item's cards object. */
export function cardFrom(cards: JsonObject, threadId: string): string {
  const value = cards[threadId];
  return typeof value === "string" ? value : "";
}

/**
 * The metadata text with the card set to `text` exactly as typed (an empty
 * text is kept as an empty card). Every other key stays as it was.
 */
export function withCard(metadataJson: string | null | undefined, threadId: string, text: string): string {
  const metadata = readMetadata(metadataJson);
  return JSON.stringify({ ...metadata, timelineCards: { ...cardsOf(metadata), [threadId]: text } });
}
