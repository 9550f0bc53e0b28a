import { describe, expect, it } from "vitest";
import { T0 } from "../../model/binderFixtures";
import type { StoryEntity } from "../../model/records";
import { FAILED_REPLY, SILENT_REPLY, avatarOf, chooseCharacter, replyMessage, timeOfDay } from "./interview";

const character = (id: string): StoryEntity => ({
  id,
  type: "character",
  name: id,
  aliases: [],
  description: "",
  fields: {},
  projectId: "p",
  createdAt: T0,
  updatedAt: T0,
});

describe("interview history", () => {
  const at = new Date(2026, 0, 1, 9, 5);
  it.each([
    [{ ok: true as const, value: "我不怕。" }, "我不怕。"],
    [{ ok: true as const, value: "" }, SILENT_REPLY],
    [{ ok: false as const }, FAILED_REPLY],
  ])("a finished request %j leaves %j", (outcome, content) => {
    expect(replyMessage(outcome, at)).toEqual({ role: "assistant", content, timestamp: "09:05" });
  });

  it("writes the time as two-digit hours and minutes", () => {
    expect(timeOfDay(new Date(2026, 0, 1, 23, 59))).toBe("23:59");
  });

  it("avatars the first character of a name, astral ones whole", () => {
    expect([avatarOf("林昭"), avatarOf("𠀋一"), avatarOf("")]).toEqual(["林", "𠀋", "C"]);
  });
});

describe("choosing the character", () => {
  const list = [character("a"), character("b")];
  it.each([
    ["an initial id that names a character", "b", null, "b"],
    ["an initial id that names none keeps the choice", "zzz", "a", "a"],
    ["no initial id, nothing chosen yet", null, null, "a"],
    ["no initial id keeps the writer's choice", null, "b", "b"],
  ])("%s", (_name, initial, current, expected) => {
    expect(chooseCharacter(list, initial, current)).toBe(expected);
  });
  it("chooses nobody when there are no characters", () => {
    expect(chooseCharacter([], null, null)).toBeNull();
  });
});
