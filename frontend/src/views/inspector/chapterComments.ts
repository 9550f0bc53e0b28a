// The comments written into a chapter's stored text: every comment tag
// first, then every span carrying a comment, each with the passage it marks.
import { decodeAttributeValue } from "../../model/storedText";

export interface ChapterComment {
  passage: string;
  comment: string;
}

const COMMENT_TAG = /<comment\s[^>]*?\bvalue\s*=\s*(?:"([^"]*)"|'([^']*)')[^>]*>([\s\S]*?)<\/comment>/gi;
const COMMENT_SPAN = /<span\s[^>]*?\bdata-comment\s*=\s*(?:"([^"]*)"|'([^']*)')[^>]*>([\s\S]*?)<\/span>/gi;

const withoutTags = (html: string) => decodeAttributeValue(html.replace(/<[^>]*>/g, ""));

export function chapterComments(stored: string): ChapterComment[] {
  const found: ChapterComment[] = [];
  for (const pattern of [COMMENT_TAG, COMMENT_SPAN]) {
    for (const match of stored.matchAll(pattern)) {
      found.push({ passage: withoutTags(match[3]), comment: decodeAttributeValue(match[1] ?? match[2] ?? "") });
    }
  }
  return found;
}
