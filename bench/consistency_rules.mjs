// The six local consistency rules on a 50,000-character chapter with 300
// story entities, in headless Chromium.
//
//   node bench/consistency_rules.mjs     (from the repository root, after npm ci in frontend/)
//
// The chapter is the last of 40; every entity has a name and two aliases,
// a forbidden spelling and (for characters) a region and a catchphrase; the
// chapter names many entities and near misses of them, and the earlier
// chapters carry story times and hooks. First call, median and worst of 30.
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { REPO, sharedBrowser } from "../e2e/browser/harness.mjs";
import { bundleModule } from "./bundle_module.mjs";

const OUT = path.join(REPO, "test-output/bench");

const bundleRules = () => bundleModule("views/consistency/consistencyRules.ts", "ConsistencyBench");

const browser = await sharedBrowser();
const page = await browser.newPage();
await page.setContent("<!doctype html><title>bench</title>");
await page.addScriptTag({ content: await bundleRules() });
const result = await page.evaluate(() => {
  const { localConsistencyCheck } = window.ConsistencyBench;
  const hanzi = "的一是了我不人在他有这个上们来到时大地为子中你说生国年着就那和要她出也得里后自以会家可下而过天去能对小多然于心学么";
  const surnames = "林周陈沈许苏韩顾叶江";
  let state = 7;
  const next = (n) => {
    state = (state * 1103515245 + 12345) & 0x7fffffff;
    return state % n;
  };
  const word = (n) => Array.from({ length: n }, () => hanzi[next(hanzi.length)]).join("");
  // Names are made of characters the filler text never uses, as real names
  // mostly are, so near misses come from the planted ones.
  const rare = Array.from({ length: 4096 }, (_, k) => String.fromCharCode(0x8000 + k)).filter((c) => !hanzi.includes(c));
  const nameWord = (n) => Array.from({ length: n }, () => rare[next(rare.length)]).join("");
  const stamp = "2026-01-01T00:00:00.000Z";
  const types = ["character", "location", "organization", "term"];
  const entities = Array.from({ length: 300 }, (_, k) => {
    const name = surnames[k % 10] + nameWord(1 + (k % 3));
    return {
      id: `e-${k}`, type: types[k % 4], name, aliases: [nameWord(2), nameWord(3)], description: "",
      fields: { forbiddenSpellings: nameWord(3) + "，" + nameWord(4), region: "北境", catchphrase: word(4) },
      projectId: "b", createdAt: stamp, updatedAt: stamp,
    };
  });
  const parts = [];
  let length = 0;
  while (length < 50_000) {
    const r = next(10);
    const e = entities[next(entities.length)];
    const piece =
      r < 2 ? e.name : r === 2 ? e.name.slice(0, -1) + hanzi[next(hanzi.length)] + "。" : r === 3 ? "“" + word(6) + "”" : word(8) + "。";
    parts.push(piece);
    length += piece.length;
  }
  const text = "<p>" + parts.join("") + "</p>";
  const item = (id, sortOrder, meta) => ({
    id, parentId: null, type: "chapter", title: id, synopsis: "", status: "draft", targetWordCount: 0, sortOrder,
    projectId: "b", includeInCompile: true, metadataJson: JSON.stringify(meta), createdAt: stamp, updatedAt: stamp,
  });
  const binder = Array.from({ length: 39 }, (_, k) =>
    item(`c${k}`, k, { time: `第${k + 1}天`, chapterHook: "神秘的" + word(3) + "，" + word(4) }),
  );
  const chapter = item("last", 40, { time: "第三天", povCharacter: "e-0", location: "e-1" });
  binder.push(chapter);
  const documents = binder.map((b) => ({ id: "d-" + b.id, binderItemId: b.id, content: "<p>" + word(3000) + "</p>" }));
  const times = [];
  let found = 0;
  for (let r = 0; r < 31; r++) {
    const start = performance.now();
    found = localConsistencyCheck(chapter, text, entities, binder, documents).length;
    times.push(performance.now() - start);
  }
  const first = times.shift();
  times.sort((a, b) => a - b);
  return {
    chapterChars: text.length - 7,
    entities: entities.length,
    issuesFound: found,
    firstMs: Math.round(first),
    medianMs: Math.round(times[15]),
    worstMs: Math.round(times[times.length - 1]),
  };
});
mkdirSync(OUT, { recursive: true });
writeFileSync(path.join(OUT, "consistency_rules.json"), JSON.stringify(result, null, 2));
console.log(JSON.stringify(result, null, 2));
process.exit(0);
