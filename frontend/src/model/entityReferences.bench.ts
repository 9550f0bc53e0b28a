// The reference summary's own cost over a 3-million-character book, without
// the page around it: the book is the JSON that gen_large_project writes,
// named by BIBLE_BOOK_JSON (scripts/run-benchmarks makes it).
//
//   BIBLE_BOOK_JSON=book.json npx vitest bench --run src/model/entityReferences.bench.ts
import { readFileSync } from "node:fs";
import { bench, describe } from "vitest";
import { ReferenceCounter } from "./entityReferences";
import type { ProjectState, StoryEntity } from "./records";

const book = JSON.parse(readFileSync(process.env.BIBLE_BOOK_JSON ?? "", "utf8")) as ProjectState;
const first = book.documents[0].content;
const entity: StoryEntity = {
  ...book.storyEntities[0],
  name: first.slice(120, 122),
  aliases: [[...first.slice(300)].find((c) => /\p{Script=Han}/u.test(c)) ?? "的"],
};
const other: StoryEntity = { ...entity, id: "other", aliases: [] };
const warm = new ReferenceCounter();
warm.summary(entity, book.documents, book.binder);

describe(`reference summary over ${book.documents.reduce((n, d) => n + d.content.length, 0)} characters`, () => {
  bench("cold: every chapter stripped and counted", () => {
    new ReferenceCounter().summary(entity, book.documents, book.binder);
  });
  bench("another entity: counted on the stripped texts", () => {
    warm.summary(other, book.documents, book.binder);
    warm.summary(entity, book.documents, book.binder);
  });
  bench("the same entity again (a description edit): lookups only", () => {
    warm.summary({ ...entity, description: "x" } as StoryEntity, book.documents, book.binder);
  });
});
