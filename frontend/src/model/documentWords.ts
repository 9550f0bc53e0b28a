// Word counts of manuscript texts: `countWords` of a stored text's counting
// text. The workspace keeps the counts per document, so an edit recounts
// only the document whose text it changed, however long the rest of the
// book is.
import { plainTextForCount } from "./storedText";
import type { DocumentRecord } from "./records";
import { countWords } from "./words";

export const wordsOf = (content: string | null | undefined) => countWords(plainTextForCount(content ?? ""));

/** The word count of one document's text. */
export type CountDocument = (doc: DocumentRecord) => number;

export const countDocument: CountDocument = (doc) => wordsOf(doc.content);

export class DocumentWordCounts {
  // By document id: the text last counted and its count. Texts are compared
  // by identity first, so an unchanged document costs one lookup.
  private readonly known = new Map<string, { content: string; words: number }>();
  private readonly countText: (content: string) => number;

  constructor(countText: (content: string) => number = wordsOf) {
    this.countText = countText;
  }

  /** The words of the document's text, counted only when that text is new. */
  readonly of: CountDocument = (doc) => {
    const entry = this.known.get(doc.id);
    if (entry && entry.content === doc.content) return entry.words;
    const words = this.countText(doc.content);
    this.known.set(doc.id, { content: doc.content, words });
    return words;
  };

  /** Forgets documents no longer listed, so their old texts are not kept alive. */
  forgetOthers(documents: readonly DocumentRecord[]): void {
    if (this.known.size <= documents.length) return;
    const listed = new Set(documents.map((doc) => doc.id));
    for (const id of this.known.keys()) if (!listed.has(id)) this.known.delete(id);
  }
}
