// The reference card's choice and fallbacks when its entity or the whole
// list is gone.
import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import type { StoryEntity } from "../../model/records";
import { EntityReferenceCard } from "./EntityReferenceCard";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const entity = (id: string, name: string, type = "character", fields: unknown = {}) =>
  ({ id, name, type, aliases: [], description: "", fields }) as unknown as StoryEntity;

let host: HTMLDivElement;
afterEach(() => host?.remove());

function render(entities: StoryEntity[], selectedEntityId: string | null, chosen: string[] = []) {
  host = document.createElement("div");
  document.body.append(host);
  act(() =>
    createRoot(host).render(
      <EntityReferenceCard storyEntities={entities} selectedEntityId={selectedEntityId} onSelectEntity={(id) => chosen.push(id)} />,
    ),
  );
  return host;
}

describe("EntityReferenceCard", () => {
  it("an empty list shows the single empty option and the prompt", () => {
    const card = render([], null);
    expect([...card.querySelectorAll("option")].map((o) => o.textContent)).toEqual(["(暂无可用设定，请去设定库创建)"]);
    expect(card.querySelector(".entity-card-empty")?.textContent).toBe("请点击上方菜单或先在设定库创建人物/地点档案！");
    expect(card.querySelector("h3")).toBeNull();
  });

  it.each([
    ["a selected id the list lost", "gone"],
    ["no selected id", null],
  ])("%s shows the first entity", (_what, id) => {
    const card = render([entity("a", "甲"), entity("b", "乙")], id);
    expect(card.querySelector("h3")?.textContent).toBe("甲");
    expect(card.querySelector("select")?.value).toBe("a");
  });

  it("a choice reports the entity's id", () => {
    const chosen: string[] = [];
    const card = render([entity("a", "甲"), entity("b", "乙")], "a", chosen);
    const select = card.querySelector("select")!;
    act(() => {
      select.value = "b";
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
    expect(chosen).toEqual(["b"]);
  });

  it("fields of the wrong kind read as missing", () => {
    const card = render([entity("a", "甲", "character", { age: 30, role: null, secret: ["x"] })], "a");
    const texts = [...card.querySelectorAll(".entity-card-section p")].map((p) => p.textContent);
    expect(texts.slice(0, 2)).toEqual(["未详 岁", "主角"]);
    expect(texts[3]).toBe("暂无未公开秘密档案");
  });

  it("an unknown type reads as a term in the choice and shows no sections", () => {
    const card = render([entity("a", "甲", "weapon")], "a");
    expect(card.querySelector("option")?.textContent).toBe("🏷️ [术语] 甲");
    expect(card.querySelector("small")?.textContent).toBe("核心词汇 • Lore Glossary");
    expect(card.querySelectorAll(".entity-card-section")).toHaveLength(0);
  });
});
