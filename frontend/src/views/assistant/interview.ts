// The interview's history: the greeting that opens it, the texts a reply or
// a failure leaves, and which character the dialog shows.
import type { ChatMessage } from "../../model/aiProviders";
import type { StoryEntity } from "../../model/records";

export interface InterviewMessage extends ChatMessage {
  /** Local time of day, "HH:MM". */
  timestamp: string;
}

export const SILENT_REPLY = "(对方沉默以对，转过了身...)";
export const FAILED_REPLY = "⚠️ （人设采访系统连接异常，请核对系统设置中的 API 密钥和网络连通性。）";
export const CLEAR_QUESTION = "确定要清空与当前角色的对话历史吗？";

export function timeOfDay(now: Date): string {
  return String(now.getHours()).padStart(2, "0") + ":" + String(now.getMinutes()).padStart(2, "0");
}

export const greeting = (name: string, now: Date): InterviewMessage => ({
  role: "assistant",
  content: "（我是" + name + "。找我谈谈？有什么想问的，直说吧。）",
  timestamp: timeOfDay(now),
});

export const clearedGreeting = (name: string, now: Date): InterviewMessage => ({
  role: "assistant",
  content: "（我是" + name + "。对话已清空，想重新谈点什么？）",
  timestamp: timeOfDay(now),
});

/** The assistant message a finished request leaves: the reply, the silent note, or the failure note. */
export function replyMessage(outcome: { ok: true; value: string } | { ok: false }, now: Date): InterviewMessage {
  const content = outcome.ok ? outcome.value || SILENT_REPLY : FAILED_REPLY;
  return { role: "assistant", content, timestamp: timeOfDay(now) };
}

/** Only role and content travel to the provider. */
export const toChat = (history: InterviewMessage[]): ChatMessage[] => history.map(({ role, content }) => ({ role, content }));

export const charactersOf = (entities: StoryEntity[]) => entities.filter((e) => e.type === "character");

/**
 * The character to show when the dialog opens or its initial id changes: the
 * initial one when it names a character, else the current choice, else the
 * first character.
 */
export function chooseCharacter(characters: StoryEntity[], initialId: string | null | undefined, current: string | null): string | null {
  if (initialId && characters.some((c) => c.id === initialId)) return initialId;
  if (current !== null && characters.some((c) => c.id === current)) return current;
  return characters[0]?.id ?? null;
}

export const avatarOf = (name: string) => Array.from(name)[0] ?? "C";
