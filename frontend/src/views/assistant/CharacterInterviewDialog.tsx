// The character interview: the writer questions one character of the story
// bible, who answers in role through the writer's AI provider. The history
// lives as long as the component that holds the dialog; closing keeps it.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import type { AiSettings, ChatMessage } from "../../model/aiProviders";
import type { StoryEntity } from "../../model/records";
import { requestCharacterReply, type AiOutcome } from "../../host/aiTransport";
import { confirm } from "../../host/notify";
import { isComposingEnter } from "../../editor/ime";
import {
  CLEAR_QUESTION,
  avatarOf,
  charactersOf,
  chooseCharacter,
  clearedGreeting,
  greeting,
  replyMessage,
  timeOfDay,
  toChat,
  type InterviewMessage,
} from "./interview";
import "./assistant.css";

export interface CharacterInterviewDialogProps {
  open: boolean;
  onClose(): void;
  /** The story bible's list as shown. */
  entities: StoryEntity[];
  settings: AiSettings;
  initialCharacterId?: string | null;
  /** Sends one interview turn; the provider request by default. */
  send?: (settings: AiSettings, character: StoryEntity, history: ChatMessage[]) => Promise<AiOutcome<string>>;
}

export function CharacterInterviewDialog(props: CharacterInterviewDialogProps) {
  const characters = charactersOf(props.entities);
  const [chosenId, setChosenId] = useState<string | null>(null);
  const [history, setHistory] = useState<InterviewMessage[]>([]);
  const [input, setInput] = useState("");
  const [waiting, setWaiting] = useState(false);
  const listEnd = useRef<HTMLDivElement | null>(null);
  // Renewed with every new conversation, so a late reply never lands in the next one.
  const conversation = useRef(0);
  const chosen = characters.find((c) => c.id === chosenId) ?? null;

  // On every opening and every change of the initial id while open.
  const { open, initialCharacterId } = props;
  const characterIds = characters.map((c) => c.id).join("\n");
  useEffect(() => {
    if (!open) return;
    setChosenId((current) => chooseCharacter(characters, initialCharacterId, current));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, initialCharacterId, characterIds]);

  // A new character starts a new conversation.
  const chosenName = chosen?.name ?? null;
  useEffect(() => {
    conversation.current++;
    setWaiting(false);
    setHistory(chosenName === null ? [] : [greeting(chosenName, new Date())]);
  }, [chosenId, chosenName]);

  useEffect(() => {
    listEnd.current?.scrollIntoView?.({ behavior: "smooth", block: "end" });
  }, [history.length, waiting]);

  if (!props.open) return null;

  const sendQuestion = async () => {
    const question = input.trim();
    if (!question || !chosen || waiting) return;
    setInput("");
    const asked = [...history, { role: "user" as const, content: question, timestamp: timeOfDay(new Date()) }];
    setHistory(asked);
    setWaiting(true);
    const asking = conversation.current;
    const outcome = await (props.send ?? requestCharacterReply)(props.settings, chosen, toChat(asked));
    if (asking !== conversation.current) return;
    setHistory([...asked, replyMessage(outcome, new Date())]);
    setWaiting(false);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter" || isComposingEnter(event.nativeEvent)) return;
    event.preventDefault();
    void sendQuestion();
  };

  const clear = () => {
    if (!chosen || !confirm(CLEAR_QUESTION)) return;
    conversation.current++;
    setWaiting(false);
    setHistory([clearedGreeting(chosen.name, new Date())]);
  };

  const noCharacters = characters.length === 0;
  return (
    <div
      className="dialog-overlay"
      role="presentation"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) props.onClose();
      }}
    >
      <div className="dialog-card interview-dialog" role="dialog" aria-modal="true" aria-label="角色 AI 拟真采访">
        <div className="dialog-title-row">
          <h2 className="dialog-heading">角色 AI 拟真采访</h2>
          {history.length > 1 && (
            <button type="button" className="button-secondary" title="清空对话" onClick={clear}>
              清空
            </button>
          )}
          <button type="button" className="dialog-close" title="关闭采访" aria-label="关闭采访" onClick={props.onClose}>
            ✕
          </button>
        </div>
        <label className="interview-picker">
          采访对象：
          <select
            value={chosenId ?? ""}
            disabled={noCharacters}
            onChange={(e) => setChosenId(e.target.value || null)}
          >
            {noCharacters ? (
              <option value="">(请先在设定库中创建角色)</option>
            ) : (
              characters.map((c) => (
                <option key={c.id} value={c.id}>
                  {"👤 " + c.name + (c.fields?.role ? " (" + c.fields.role + ")" : "")}
                </option>
              ))
            )}
          </select>
        </label>
        {noCharacters ? (
          <div className="interview-empty">
            <p>设定库里没有找到“角色”类型实体。</p>
            <p>请先在设定库新建角色并补充动机、外貌、秘密等描述，再在此开启第一人称沉浸对话！</p>
          </div>
        ) : (
          <div className="interview-messages" role="log" aria-label="采访记录">
            {history.map((m, i) => (
              <div key={i} className={"interview-message interview-" + m.role}>
                <span className="interview-avatar">{m.role === "user" ? "作" : avatarOf(chosen?.name ?? "")}</span>
                <div className="interview-bubble">
                  <div className="interview-text">{m.content}</div>
                  <div className="interview-time">{m.timestamp}</div>
                </div>
              </div>
            ))}
            {waiting && (
              <div className="interview-message interview-assistant interview-typing" aria-label="对方正在输入">
                <span className="interview-avatar">{avatarOf(chosen?.name ?? "")}</span>
                <div className="interview-bubble">
                  <span className="typing-dot" />
                  <span className="typing-dot" />
                  <span className="typing-dot" />
                </div>
              </div>
            )}
            <div ref={listEnd} />
          </div>
        )}
        <div className="interview-input-row">
          <input
            type="text"
            value={input}
            disabled={noCharacters || waiting}
            placeholder={chosen ? "对 " + chosen.name + " 说点什么... (按回车发送)" : "请先选择角色..."}
            onChange={(e) => setInput(e.target.value)}
            onKeyDown={onKeyDown}
          />
          <button
            type="button"
            className="button-primary"
            title="发送消息"
            disabled={!input.trim() || waiting || noCharacters}
            onClick={() => void sendQuestion()}
          >
            发送
          </button>
        </div>
      </div>
    </div>
  );
}
