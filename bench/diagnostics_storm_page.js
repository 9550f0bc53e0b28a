// A storm of console errors in the real window's workspace, driven from
// inside the page: the same steps whether a WebDriver runs this file or the
// program's test runner adds it to the page. It defines
// window.__quilloraStorm and does nothing on its own.
(() => {
  const invoke = (name, args) => window.__QUILLORA__.invoke(name, args);
  const STORM_ERRORS = 10000;
  const BURST = 100;
  const BURST_APART_MS = 10;
  const BIG_EVERY = 500;
  const BIG_CHARS = 2_000_000;
  const LAST_TEXT = `章节保存失败 #${STORM_ERRORS - 1} 磁盘已满 ${STORM_ERRORS - 1}`;

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  async function until(check, what, timeout = 120000) {
    const end = performance.now() + timeout;
    for (;;) {
      if (check()) return;
      if (performance.now() > end) throw new Error(`timed out waiting for ${what}`);
      await sleep(5);
    }
  }

  // A small project in `root`, a confirmed data root and the guide marked
  // as seen. The caller reloads the page afterwards.
  async function setUp({ root }) {
    const created = JSON.parse(await invoke("create_project_under_root", { rootDir: root, title: "雾港" }));
    const project = { ...JSON.parse(created.stateJson), dirPath: created.dirPath };
    localStorage.setItem("scrivetaidwel.mvp.library", JSON.stringify({ activeProjectId: project.id, projects: [project] }));
    localStorage.setItem("scrivetaidwel.data.root", root);
    localStorage.setItem("scrivetaidwel.data.root.confirmed", "true");
    localStorage.setItem("scrivetaidwel.onboarding.completed", "true");
  }

  const logList = () => document.querySelector('[aria-label="诊断日志"]');
  const shownMessages = () => [...document.querySelectorAll(".settings-log-message")].map((e) => e.textContent);

  // Opens the settings dialog on its diagnostics tab.
  async function showDiagnostics() {
    await until(() => document.querySelector(".app-shell") !== null, "the workspace");
    document.querySelector('button[title="全局系统设置 (关于)"]').click();
    await until(() => [...document.querySelectorAll('[role="tab"]')].some((t) => t.textContent === "异常诊断日志"), "the settings tabs");
    [...document.querySelectorAll('[role="tab"]')].find((t) => t.textContent === "异常诊断日志").click();
    await until(() => logList() !== null, "the diagnostics list");
  }

  async function closeSettings() {
    document.querySelector(".settings-close")?.click();
    await until(() => logList() === null, "the diagnostics list to go");
  }

  // The gaps between animation frames over `ms` of an idle page.
  async function idleFrameGaps(ms) {
    const gaps = [];
    let last = performance.now();
    const end = last + ms;
    await new Promise((resolve) => {
      const tick = (now) => {
        gaps.push(now - last);
        last = now;
        if (now < end) requestAnimationFrame(tick);
        else resolve();
      };
      requestAnimationFrame(tick);
    });
    gaps.sort((a, b) => a - b);
    return { median: Math.round(gaps[Math.floor(gaps.length / 2)] * 10) / 10, longest: Math.round(gaps[gaps.length - 1] * 10) / 10 };
  }

  // 10,000 console errors in bursts of 100, 10 ms apart; every 500th carries
  // a 2-million-character text. Frame gaps are recorded for a second of
  // the idle page first, then until the last error is shown (tab open) or
  // sent (tab closed), and 200 ms beyond. Without `overlayBlur` the
  // dialog's blurred backdrop is turned off for the idle second and the
  // storm, to tell the cost of the blur from that of the list.
  async function storm({ tabOpen, overlayBlur = true }) {
    if (tabOpen) await showDiagnostics();
    else await closeSettings();
    const noBlur = document.createElement("style");
    noBlur.textContent = ".settings-overlay { backdrop-filter: none !important; }";
    if (!overlayBlur) document.head.appendChild(noBlur);
    const idle = await idleFrameGaps(1000);
    const big = "章".repeat(BIG_CHARS);
    const gaps = [];
    let last = performance.now();
    let running = true;
    const tick = (now) => {
      gaps.push(now - last);
      last = now;
      if (running) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    const started = performance.now();
    let sent = 0;
    let callMs = 0;
    await new Promise((resolve) => {
      const burst = () => {
        const t0 = performance.now();
        for (let i = 0; i < BURST; i++) {
          const n = ++sent;
          if (n % BIG_EVERY === 0) console.error("保存失败：", big);
          else console.error("章节保存失败 #" + n, new Error("磁盘已满 " + n));
        }
        callMs += performance.now() - t0;
        if (sent < STORM_ERRORS) setTimeout(burst, BURST_APART_MS);
        else resolve();
      };
      burst();
    });
    const stormMs = performance.now() - started;
    if (tabOpen) await until(() => shownMessages().includes(LAST_TEXT), "the last error to be shown");
    const settledMs = performance.now() - started;
    await sleep(200);
    running = false;
    noBlur.remove();
    // Entries kept, read from the list (opened now if it was closed).
    if (!tabOpen) await showDiagnostics();
    const messages = shownMessages();
    const lastShown = messages.includes(LAST_TEXT);
    if (!tabOpen) await closeSettings();
    gaps.sort((a, b) => a - b);
    const r1 = (x) => Math.round(x * 10) / 10;
    return {
      tabOpen,
      overlayBlur,
      idleMedianFrameGapMs: idle.median,
      idleLongestFrameGapMs: idle.longest,
      consoleErrors: sent,
      stormMs: Math.round(stormMs),
      callMsTotal: Math.round(callMs),
      settledAfterMs: Math.round(settledMs),
      frames: gaps.length,
      medianFrameGapMs: r1(gaps[Math.floor(gaps.length / 2)]),
      p95FrameGapMs: r1(gaps[Math.floor(gaps.length * 0.95)]),
      longestFrameGapMs: r1(gaps[gaps.length - 1]),
      gapsOver50Ms: gaps.filter((g) => g > 50).length,
      entriesKept: messages.length,
      lastErrorKept: lastShown,
      longestMessageKept: Math.max(...messages.map((m) => m.length)),
      heapMB: performance.memory ? Math.round(performance.memory.usedJSHeapSize / 1e5) / 10 : null,
    };
  }

  window.__quilloraStorm = { setUp, storm, showDiagnostics, closeSettings };
})();
