import { describe, expect, it } from "vitest";
import { createProjectTemplate } from "./projects";
import type { ProjectState, SearchHit, StoryEntity } from "./records";
import { localSearch, withReadableEntityPreviews } from "./localSearch";

const T0 = "2026-01-01T00:00:00.000Z";
const shen: StoryEntity = {
  id: "shen", type: "character", name: "沈默", aliases: ["阿默"], description: "",
  fields: { age: "十七", appearance: "青衫，眉间一道旧疤", empty: " " },
  projectId: "p", createdAt: T0, updatedAt: T0,
};
const project = (): ProjectState => ({ ...createProjectTemplate(1, "书"), storyEntities: [shen] });

describe("entity previews", () => {
  // The back end's excerpts of an entity come from its stored JSON.
  const hit = (preview: string, itemId = "shen"): SearchHit => ({ itemId, type: "character", title: "沈默", preview });

  it.each([
    // The title line names the entity; the preview is the readable text around the match.
    ["a match in a field", "旧疤", " · 十七 · 青衫，眉间一道===旧疤==="],
    ["a match in the name", "沈默", "===沈默===（阿默） · 十七 · 青衫，"],
    // The index also matched its JSON keys; the writer sees the entity's beginning.
    ["a match only in the stored JSON", "appearance", "沈默（阿默） · 十七 · 青衫，眉间一道旧疤"],
  ])("%s", (_, query, preview) => {
    const [shown] = withReadableEntityPreviews(project(), [hit('[] {"age":"十七","appearance":"青衫，眉间一道===旧疤==="}')], query);
    expect(shown).toEqual({ ...hit(""), preview });
  });

  it("leaves hits on chapters as the index gave them", () => {
    const chapter = hit("他===沉默===了", "chapter-1");
    expect(withReadableEntityPreviews(project(), [chapter], "沉默")).toEqual([chapter]);
  });

  it("previews an entity in the local search the same way", () => {
    expect(localSearch(project(), "阿默").find((h) => h.itemId === "shen")?.preview).toBe("沈默（===阿默===） · 十七 · 青衫，眉间一");
  });
});
