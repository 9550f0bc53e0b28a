// The layer check on small trees made for each case: clean trees pass, and
// each kind of planted violation fails with a message naming the file, what
// it uses and the rule it breaks.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const script = path.join(path.dirname(fileURLToPath(import.meta.url)), "check-layers");

// A repository with the given files ({relative path: text}).
function repoWith(files) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "check-layers-"));
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
    fs.writeFileSync(path.join(root, name), text);
  }
  return root;
}

function check(files) {
  const root = repoWith(files);
  try {
    const run = spawnSync(process.execPath, [script, "--root", root], { encoding: "utf8" });
    return { status: run.status, out: run.stdout, err: run.stderr };
  } finally {
    fs.rmSync(root, { recursive: true, force: true });
  }
}

// A back end that keeps its layers: each folder uses the one below it.
const cleanBackEnd = {
  "src/util/result.hpp": "#pragma once\n",
  "src/platform/os.hpp": '#include "util/result.hpp"\n',
  "src/fs/io.hpp": '#include "platform/os.hpp"\n#include <string>\n',
  "src/fs/io.cpp": '#include "fs/io.hpp"\n#include "io.hpp"\n',
  "src/db/db.hpp": '#include "fs/io.hpp"\n',
  "src/commands/bodies.hpp": '#include "db/db.hpp"\n',
  "src/shell/window.hpp": '#include "platform/os.hpp"\n',
  "src/app/run.hpp": "#pragma once\n",
  "src/app/run.cpp": '#include "app/run.hpp"\n#include "commands/bodies.hpp"\n#include "shell/window.hpp"\n',
  "src/main.cpp": '#include "app/run.hpp"\n',
};

test("a back end that keeps its layers passes, and the page is not checked before it has a model folder", () => {
  const run = check({
    ...cleanBackEnd,
    // Without frontend/src/model the page's table does not apply yet.
    "frontend/src/editor/Pane.tsx": 'import { App } from "../workspace/App";\n',
    "frontend/src/workspace/App.tsx": 'import { Pane } from "../editor/Pane";\n',
  });
  assert.equal(run.status, 0, run.err);
  assert.match(run.out, /src: 10 files keep their layers \(util < platform < fs < db < commands < shell < app < main\.cpp\)/);
  assert.match(run.out, /frontend\/src: not checked yet \(no frontend\/src\/model\)/);
});

test("back-end violations fail with the file, the include and the rule", () => {
  const cases = [
    {
      name: "an include from a layer above",
      files: { "src/fs/io.cpp": '#include "fs/io.hpp"\n#include "app/run.hpp"\n', "src/app/run.hpp": "" },
      messages: ['src/fs/io.cpp uses "app/run.hpp": fs is below app and may use only util, platform, fs'],
    },
    {
      name: "two folders including each other",
      files: { "src/shell/window.cpp": '#include "app/run.hpp"\n', "src/app/run.hpp": '#include "shell/window.hpp"\n' },
      messages: [
        'src/shell/window.cpp uses "app/run.hpp": shell is below app',
        'src/app and src/shell use each other: src/app/run.cpp uses "shell/window.hpp"; src/shell/window.cpp uses "app/run.hpp"',
      ],
    },
    {
      name: "the process entry used from below",
      files: { "src/app/run.cpp": '#include "main.cpp"\n' },
      messages: ['src/app/run.cpp uses "main.cpp": app is below main.cpp'],
    },
    {
      name: "a folder that is in no layer",
      files: { "src/net/http.cpp": '#include "util/result.hpp"\n' },
      messages: ["src/net/http.cpp is in no layer: add its folder to the table in scripts/check-layers"],
    },
  ];
  for (const c of cases) {
    const run = check({ ...cleanBackEnd, ...c.files });
    assert.equal(run.status, 1, `${c.name}: ${run.out}`);
    for (const message of c.messages) assert.ok(run.err.includes(message), `${c.name}: ${run.err}`);
  }
});

test("includes in comments and raw strings are not includes", () => {
  const run = check({
    ...cleanBackEnd,
    "src/util/text.cpp": [
      '#include "util/result.hpp"',
      '// #include "app/run.hpp"',
      '/* #include "commands/bodies.hpp"',
      '   #include "shell/window.hpp" */',
      'const char* kScript = R"JS(',
      '#include "app/run.hpp"',
      ')JS";',
      "",
    ].join("\n"),
  });
  assert.equal(run.status, 0, run.err);
});

// A page that keeps its layers, with every form of import.
const cleanPage = {
  "frontend/src/model/records.ts": "export type Item = { id: string };\n",
  "frontend/src/host/bridge.ts": 'import type { Item } from "../model/records";\nexport const x: Item[] = [];\n',
  "frontend/src/state/store.ts": 'import { x } from "../host/bridge";\nexport * from "../model/records";\n',
  "frontend/src/editor/Pane.tsx": 'import "../state/store";\nexport const Pane = () => null;\n',
  "frontend/src/views/board/Board.tsx": 'import {\n  Pane,\n} from "../../editor/Pane";\nimport "./board.css";\n',
  "frontend/src/views/board/board.css": "",
  "frontend/src/views/outline/Outline.tsx": 'const load = () => import("../../state/store");\n',
  "frontend/src/workspace/App.tsx": 'import { Board } from "../views/board/Board";\nimport { Outline } from "../views/outline/Outline.js";\n',
  "frontend/src/main.tsx": 'import { App } from "./workspace/App";\n',
};

test("a page that keeps its layers passes once frontend/src/model exists", () => {
  const run = check({ ...cleanBackEnd, ...cleanPage });
  assert.equal(run.status, 0, run.err);
  assert.match(run.out, /frontend\/src: 8 files keep their layers \(model < host < state < editor < views < workspace < main\.tsx\)/);
});

test("page violations fail with the file, the import and the rule", () => {
  const cases = [
    {
      name: "a static import from a layer above",
      files: { "frontend/src/state/store.ts": 'import { Board } from "../views/board/Board";\n' },
      messages: ['frontend/src/state/store.ts uses "../views/board/Board": state is below views and may use only model, host, state'],
    },
    {
      name: "a dynamic import from a layer above",
      files: { "frontend/src/model/records.ts": 'export const load = () => import("../host/bridge");\n' },
      messages: ['frontend/src/model/records.ts uses "../host/bridge": model is below host and may use only model'],
    },
    {
      name: "a re-export from a layer above",
      files: { "frontend/src/host/bridge.ts": 'export { Pane } from "../editor/Pane";\n' },
      messages: ['frontend/src/host/bridge.ts uses "../editor/Pane": host is below editor'],
    },
    {
      name: "the entry imported from below",
      files: { "frontend/src/workspace/App.tsx": 'import "../main";\n' },
      messages: ['frontend/src/workspace/App.tsx uses "../main": workspace is below main.tsx'],
    },
    {
      name: "two view folders importing each other",
      files: {
        "frontend/src/views/board/Board.tsx": 'import { Outline } from "../outline/Outline";\n',
        "frontend/src/views/outline/Outline.tsx": 'import { Board } from "../board/Board";\n',
      },
      messages: [
        "frontend/src/views/board and frontend/src/views/outline use each other: " +
          'frontend/src/views/board/Board.tsx uses "../outline/Outline"; ' +
          'frontend/src/views/outline/Outline.tsx uses "../board/Board"',
      ],
    },
  ];
  for (const c of cases) {
    const run = check({ ...cleanBackEnd, ...cleanPage, ...c.files });
    assert.equal(run.status, 1, `${c.name}: ${run.out}`);
    for (const message of c.messages) assert.ok(run.err.includes(message), `${c.name}: ${run.err}`);
  }
});

test("page imports in comments, and folders outside the table, are not checked", () => {
  const run = check({
    ...cleanBackEnd,
    ...cleanPage,
    "frontend/src/model/records.ts": [
      "// import { Board } from \"../views/board/Board\";",
      "/* const load = () => import(\"../workspace/App\"); */",
      "export const pattern = /[\"'/]/g; // a regular expression with quotes and a slash",
      "export type Item = { id: string };",
      "",
    ].join("\n"),
    "frontend/src/testing/fixtures.ts": 'import { App } from "../workspace/App";\nexport const fixture = App;\n',
    "frontend/src/views/board/Board.tsx": 'import { fixture } from "../../testing/fixtures";\n',
  });
  assert.equal(run.status, 0, run.err);
});
