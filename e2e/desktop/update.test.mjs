// Updating the real program from a local update service: the update dialog,
// the download with its progress, the signature check, the installation and
// the restart into the newer build; and a tampered package refused with
// nothing replaced. Screenshots of the window go to test-output/desktop/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { waitFor } from "./webdriver.mjs";
import { confirmDataRoot, createProject, dataRootDialog, endProgramsOf, freshHome, markdownFiles, startProgram, typeIntoChapter } from "./workspace.mjs";
import { findWindows } from "./x11.mjs";
import {
  installedCopy,
  MinisignKey,
  NEXT_VERSION,
  PAGE_SCRIPT,
  reports,
  requiredOffer,
  RUNNER,
  RUNNER_NEXT,
  runInstalled,
  SCRIPT_DONE,
  startUpdateService,
} from "./update_service.mjs";

const SHOTS = join(process.cwd(), "test-output/desktop");
const PACKAGE = `quillora-${NEXT_VERSION}`;
const COMMENT = `timestamp:1765000000\tfile:${PACKAGE}\tversion:${NEXT_VERSION}`;

function screenshot(name) {
  mkdirSync(SHOTS, { recursive: true });
  const [window] = findWindows("Quillora");
  execFileSync("import", ["-window", window ? window.id : "root", join(SHOTS, `${name}.png`)]);
}

// Takes a screenshot once the service has sent about half the package.
const shotHalfWay = (service, pkg, name) => async () => {
  while (service.sent < pkg.bytes.length / 2) await new Promise((r) => setTimeout(r, 20));
  await new Promise((r) => setTimeout(r, 300));  // the page paints the progress it was sent
  screenshot(name);
};

async function updateOnce({ signedBytes, name }) {
  const key = new MinisignKey();
  const next = readFileSync(RUNNER_NEXT);
  const pkg = { name: PACKAGE, version: NEXT_VERSION, bytes: next, signature: key.sign(signedBytes(next), COMMENT) };
  const service = await startUpdateService({ pkg, bytesPerSecond: 12 * 1024 * 1024, offer: () => requiredOffer(service.url, PACKAGE) });
  const installed = installedCopy();
  const { home, env } = freshHome();
  try {
    const run = await runInstalled({
      exe: installed.exe,
      pageScript: PAGE_SCRIPT,
      serviceUrl: service.url,
      key,
      // Painted without compositing, the window's pixels can be read from the X server.
      env: { ...env, WEBKIT_DISABLE_COMPOSITING_MODE: "1" },
      timeout: 240000,
      whileRunning: shotHalfWay(service, pkg, `${name}-progress`),
    });
    return { run, service, installed, next, records: reports(run.output) };
  } finally {
    await service.close();
    rmSync(home, { recursive: true, force: true });
  }
}

test("a signed package installs, and the program restarts into the new version", { timeout: 300000 }, async () => {
  const { run, service, installed, next, records } = await updateOnce({ signedBytes: (b) => b, name: "update-install" });
  try {
    assert.equal(run.code, SCRIPT_DONE, run.output.slice(-3000));
    assert.equal(records[0].step, "dialog");
    // A required release offers no way to close its dialog while it can be installed.
    assert.deepEqual(records[0].buttons, ["立即下载并安装"]);
    assert.equal(records.at(-1).step, "running the newest version");
    const texts = records.filter((r) => r.step === "status").map((r) => r.text);
    assert.ok(["准备下载更新...", "正在连接更新服务器..."].includes(texts[0]), texts.join("\n"));
    const total = `${(next.length / 1048576).toFixed(1)} MB`;
    const progress = texts.filter((t) => t.startsWith("正在下载更新包："));
    assert.ok(progress.length >= 2, texts.join("\n"));
    for (const t of progress) assert.match(t, new RegExp(`^正在下载更新包：\\d+% \\([\\d.]+ [KM]?B / ${total.replace(".", "\\.")}\\)$`));
    assert.ok(texts.includes("下载完成，正在安装更新..."), texts.join("\n"));
    // The restarted program is the newer build: its updater asked with the new version.
    const checks = service.requests.filter((r) => r.includes("format=updater"));
    assert.match(checks.at(-1), new RegExp(`currentVersion=${NEXT_VERSION.replaceAll(".", "\\.")}&`));
    assert.ok(readFileSync(installed.exe).equals(next), "the executable is the new build");
    assert.ok(readFileSync(join(installed.folder, "quillora.previous")).equals(readFileSync(RUNNER)), "the old build is kept");
    assert.deepEqual(readdirSync(installed.folder).sort(), ["quillora", "quillora.previous", "startup.log"]);
  } finally {
    rmSync(installed.folder, { recursive: true, force: true });
  }
});

test("a tampered package is refused and nothing is replaced", { timeout: 300000 }, async () => {
  // Signed bytes differ from the served ones in their last byte.
  const tamper = (b) => Buffer.concat([b.subarray(0, b.length - 1), Buffer.from([b[b.length - 1] ^ 1])]);
  const { run, installed, records } = await updateOnce({ signedBytes: tamper, name: "update-tampered" });
  try {
    assert.equal(run.code, SCRIPT_DONE, run.output.slice(-3000));
    assert.equal(records[0].step, "dialog");
    const { step, text, buttons } = records.at(-1);
    assert.equal(step, "refused");
    assert.match(text, /^自动更新失败：更新包的签名验证失败，已拒绝安装/);
    // Installing failed, so the required release can now be closed and offers the download page.
    assert.deepEqual(buttons, ["关闭", "打开下载中心", "立即下载并安装"]);
    assert.ok(readFileSync(installed.exe).equals(readFileSync(RUNNER)), "the executable is unchanged");
    assert.deepEqual(readdirSync(installed.folder).sort(), ["quillora", "startup.log"]);
  } finally {
    rmSync(installed.folder, { recursive: true, force: true });
  }
});

// The restart after an installation writes what the writer typed just
// before it, within the half second the page waits before saving.
test("text typed just before the restart is saved first", { timeout: 120000 }, async () => {
  const { home, env } = freshHome();
  const driver = await startProgram(env);
  let pid;
  try {
    pid = driver.programPid();
    await dataRootDialog(driver);
    await confirmDataRoot(driver);
    const { dirPath } = await createProject(driver);
    const text = "重启之前写下的最后一句。";
    await typeIntoChapter(driver, text);
    await driver.runAsync(() => window.__QUILLORA__.invoke("plugin:process|restart", {})).catch(() => {});
    const saved = () => markdownFiles(dirPath).some((f) => readFileSync(f, "utf8").includes(text));
    await waitFor(saved, { what: "the typed text in the chapter's file", timeout: 20000 });
  } finally {
    if (pid) process.kill(pid);
    driver.child.kill();
    endProgramsOf(home);
    rmSync(home, { recursive: true, force: true });
  }
});
