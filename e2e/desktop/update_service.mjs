// A local update service for the update tests and benchmark: a minisign key
// pair made here, signatures in the hashed form, the page's check and the
// updater's check at /api/check_update.php, and packages streamed at a set
// pace. Also runs a test build of the program with a page script of the
// test's own (tests/helpers/update_runner.cpp).
import { spawn } from "node:child_process";
import { createHash, generateKeyPairSync, randomBytes, sign } from "node:crypto";
import { copyFileSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, join } from "node:path";
import { BIN } from "./workspace.mjs";

const build = dirname(BIN);
export const RUNNER = join(build, "tests/update_runner");
export const RUNNER_NEXT = join(build, "tests/update_runner_next");
export const NEXT_VERSION = "99.0.0";
export const SCRIPT_DONE = 42;

export class MinisignKey {
  constructor() {
    const { publicKey, privateKey } = generateKeyPairSync("ed25519");
    this.privateKey = privateKey;
    this.publicKey = Buffer.from(publicKey.export({ format: "jwk" }).x, "base64url");
    this.keyId = randomBytes(8);
  }

  /** The base64 of the public key file, as the program's configuration holds it. */
  setting() {
    const key = Buffer.concat([Buffer.from("Ed"), this.keyId, this.publicKey]).toString("base64");
    return Buffer.from(`untrusted comment: update test key\n${key}\n`).toString("base64");
  }

  /** A signature file of the hashed form ("ED") over `bytes`. */
  sign(bytes, trustedComment) {
    const hash = createHash("blake2b512").update(bytes).digest();
    const signature = sign(null, hash, this.privateKey);
    const global = sign(null, Buffer.concat([signature, Buffer.from(trustedComment)]), this.privateKey);
    const line = Buffer.concat([Buffer.from("ED"), this.keyId, signature]).toString("base64");
    return `untrusted comment: signature from update test key\n${line}\ntrusted comment: ${trustedComment}\n${global.toString("base64")}\n`;
  }
}

/**
 * Serves the checks and one package. `offer(query)` gives the page's reply;
 * the updater's check (format=updater) offers `pkg` while the caller's
 * version is older than `pkg.version`. The package goes out in 64 KiB
 * pieces at `bytesPerSecond`; `sent` counts its bytes so far.
 */
export async function startUpdateService({ offer, pkg, bytesPerSecond }) {
  const state = { requests: [], sent: 0, url: "" };
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, "http://x");
    state.requests.push(url.pathname + url.search);
    // The page asks from the app:// origin.
    res.setHeader("Access-Control-Allow-Origin", "*");
    if (url.pathname === "/api/check_update.php" && url.searchParams.get("format") === "updater") {
      const current = url.searchParams.get("currentVersion");
      if (current === pkg.version) return void res.writeHead(204).end();
      res.writeHead(200, { "content-type": "application/json" });
      return void res.end(JSON.stringify({ version: pkg.version, url: `${state.url}/files/${pkg.name}`, signature: pkg.signature, notes: "" }));
    }
    if (url.pathname === "/api/check_update.php") {
      res.writeHead(200, { "content-type": "application/json" });
      return void res.end(JSON.stringify(offer(url.searchParams)));
    }
    if (url.pathname === `/files/${pkg.name}`) {
      res.writeHead(200, { "content-type": "application/octet-stream", "content-length": pkg.bytes.length });
      const piece = 65536;
      const pause = (piece / bytesPerSecond) * 1000;
      for (let at = 0; at < pkg.bytes.length && !res.destroyed; at += piece) {
        const chunk = pkg.bytes.subarray(at, at + piece);
        if (!res.write(chunk)) await new Promise((r) => res.once("drain", r));
        state.sent += chunk.length;
        await new Promise((r) => setTimeout(r, pause));
      }
      return void res.end();
    }
    res.writeHead(404).end();
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  state.url = `http://127.0.0.1:${server.address().port}`;
  state.close = () => new Promise((resolve) => server.close(resolve));
  return state;
}

/** The page's reply offering a required release with a direct address. */
export function requiredOffer(serviceUrl, name) {
  return {
    success: true,
    enabled: true,
    updateAvailable: true,
    required: true,
    latestVersion: NEXT_VERSION,
    release: { title: "Quillora 新版本", publishedAt: "2026-12-01", notes: "本地更新服务提供的测试版本。" },
    updaterReady: true,
    downloadUrl: `${serviceUrl}/files/${name}`,
    downloadPageUrl: `${serviceUrl}/download.php`,
  };
}

/** A folder holding a copy of the older test build named `quillora`. */
export function installedCopy() {
  const folder = mkdtempSync("/tmp/quillora-installed.");
  const exe = join(folder, "quillora");
  copyFileSync(RUNNER, exe);
  return { folder, exe };
}

/**
 * Runs `exe` with `pageScript` under the update service at `serviceUrl`
 * signed for `key`. Resolves with how the last program ended and its
 * output; `whileRunning(output)` runs beside it. `plainOverlay` takes the
 * blur off the dialog's backdrop.
 */
export function runInstalled({ exe, pageScript, serviceUrl, key, env, timeout, whileRunning, plainOverlay = false }) {
  const file = join(mkdtempSync("/tmp/quillora-update-script."), "script.js");
  writeFileSync(file, pageScript.replaceAll("%SERVICE%", serviceUrl).replaceAll("%PLAIN_OVERLAY%", plainOverlay ? "1" : "0"));
  const endpoint = `${serviceUrl}/api/check_update.php?format=updater&currentVersion={{current_version}}&platform={{target}}&arch={{arch}}`;
  return new Promise((resolve, reject) => {
    const child = spawn(exe, [], {
      env: { ...env, QUILLORA_TEST_PAGE_SCRIPT: file, QUILLORA_TEST_UPDATE_ENDPOINT: endpoint, QUILLORA_TEST_UPDATE_PUBKEY: key.setting() },
      stdio: ["ignore", "pipe", "pipe"],
    });
    let output = "";
    const keep = (d) => (output = (output + d).slice(-200000));
    child.stdout.on("data", keep);
    child.stderr.on("data", keep);
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`the program did not end within ${timeout} ms: ${output.slice(-4000)}`));
    }, timeout);
    const side = whileRunning ? whileRunning(() => output) : Promise.resolve();
    child.on("exit", (code, signal) => {
      clearTimeout(timer);
      side.then(() => resolve({ code, signal, output }), reject);
    });
  });
}

/** The page script's reports: lines "UPDATE-TEST <json>" in the output, parsed. */
export function reports(output) {
  return [...output.matchAll(/UPDATE-TEST (\{.*\})/g)].map((m) => JSON.parse(m[1]));
}

export const PAGE_SCRIPT = readFileSync(new URL("./update_page.js", import.meta.url), "utf8");
