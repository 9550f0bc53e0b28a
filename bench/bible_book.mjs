// The story bible's benchmark book and the page that shows it, shared by
// bible_references.mjs and bible_profile.mjs so both measure the same thing.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { installFakeBridge } from "../e2e/browser/harness.mjs";

const ROOT = "/srv/bench";

// gen_large_project's 3-million-character book (500 chapters, 300 story
// entities). The first entity is given names that the text holds (a
// two-character name and a one-character alias, found thousands of times)
// and an entity tag in every tenth chapter. Returns the book and that entity.
export function makeBibleBook(build) {
  const work = mkdtempSync(join(tmpdir(), "bible-book-"));
  try {
    execFileSync(join(build, "bench/gen_large_project"), ["--out", join(work, "book"), "--json", join(work, "book.json")], { stdio: "ignore" });
    const book = JSON.parse(readFileSync(join(work, "book.json"), "utf8"));
    const first = book.documents[0].content;
    const [target] = book.storyEntities;
    target.name = first.slice(120, 122);
    target.aliases = [[...first.slice(300)].find((c) => /\p{Script=Han}/u.test(c))];
    book.documents.forEach((doc, k) => {
      if (k % 10 === 0) doc.content += `\n\n<entity id="${target.id}" type="character">${target.name}</entity>`;
    });
    book.updatedAt = "2026-01-01T00:00:00.000Z";
    return { book, target };
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// A browser context whose workspace opens `state` as its active folder
// project: the fake shell loads it, and the stored library holds an older
// entry without the book, so the folder's state is what the page shows.
export async function folderBookContext(browser, state) {
  const text = JSON.stringify(state);
  const stub = { ...state, binder: [], documents: [], snapshots: [], storyEntities: [], updatedAt: "2020-01-01T00:00:00.000Z", dirPath: `${ROOT}/big` };
  const context = await browser.newContext({ viewport: { width: 1280, height: 820 }, locale: "zh-CN" });
  await installFakeBridge(context, {
    get_default_projects_root: ROOT,
    prepare_data_root: ({ rootDir }) => rootDir,
    load_project: () => text,
    save_project: null,
    backup_project: null,
    search_project: [],
  });
  await context.addInitScript(
    ([library, root]) => {
      if (sessionStorage.getItem("__seeded")) return;
      sessionStorage.setItem("__seeded", "1");
      localStorage.setItem("scrivetaidwel.mvp.library", library);
      localStorage.setItem("scrivetaidwel.data.root", root);
      localStorage.setItem("scrivetaidwel.data.root.confirmed", "true");
      localStorage.setItem("scrivetaidwel.onboarding.completed", "true");
    },
    [JSON.stringify({ activeProjectId: state.id, projects: [stub] }), ROOT],
  );
  return context;
}
