// The writer's side of an update in the real window, run inside the page by
// the update tests and benchmark. The page's check address goes to the
// local update service (%SERVICE%, filled in by the test). The script asks
// the updater which version is running: an older one waits for the update
// dialog, presses the install button and reports each status the dialog
// shows until the program restarts; when the dialog shows an error instead,
// it reports the frames painted, the main thread's answer times and the
// progress events received, and ends. The newer version reports and ends.
(() => {
  const SERVICE = "%SERVICE%";
  // The benchmark also measures frames without the overlay's backdrop blur,
  // which software rendering under Xvfb paints slowly.
  const PLAIN_OVERLAY = "%PLAIN_OVERLAY%" === "1";
  const realFetch = window.fetch.bind(window);
  window.fetch = (input, init) => realFetch(String(input).replace("https://updates.quillora.app", SERVICE), init);
  const invoke = (name, args) => window.__QUILLORA__.invoke(name, args);
  const report = (record) => console.log("UPDATE-TEST " + JSON.stringify(record));
  const end = (code) => invoke("plugin:process|exit", { code });
  const until = async (check, what, timeout = 60000) => {
    const stop = performance.now() + timeout;
    while (!check()) {
      if (performance.now() > stop) throw new Error("timed out waiting for " + what);
      await new Promise((r) => setTimeout(r, 20));
    }
  };

  (async () => {
    try {
      const offered = await invoke("plugin:updater|check", { timeout: 10000 });
      if (offered === null) {
        report({ step: "running the newest version" });
        return void (await end(42));
      }
      // A confirmed data root and a guide already seen, so that the update
      // dialog is the only one open (one dialog at a time: it waits for both).
      if (localStorage.getItem("scrivetaidwel.data.root.confirmed") !== "true") {
        localStorage.setItem("scrivetaidwel.data.root", "/tmp");
        localStorage.setItem("scrivetaidwel.data.root.confirmed", "true");
        localStorage.setItem("scrivetaidwel.onboarding.completed", "true");
        return void location.reload();
      }
      await until(() => document.querySelector(".update-card"), "the update dialog");
      const card = document.querySelector(".update-card");
      if (PLAIN_OVERLAY) document.querySelector(".update-overlay").style.backdropFilter = "none";
      report({ step: "dialog", buttons: [...card.querySelectorAll("button")].map((b) => b.title || b.textContent) });

      // Frame intervals for two seconds with the dialog idle, then while
      // installing; and round trips of a bridge call (answered on the
      // program's main thread) every 50 ms while installing.
      let frames = [];
      let last = performance.now();
      let sampling = true;
      const frame = (now) => {
        frames.push(now - last);
        last = now;
        if (sampling) requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
      await new Promise((r) => setTimeout(r, 2000));
      const idleFrames = frames;
      frames = [];
      const pings = [];
      const ping = setInterval(() => {
        const t0 = performance.now();
        invoke("__ping", {}).catch(() => pings.push(performance.now() - t0));
      }, 50);
      const events = [];
      window.addEventListener("quillora-updater", (e) => events.push({ at: performance.now(), event: e.detail.event }));
      // Each new status text is reported at once: a restart may end the page
      // right after the last one.
      let shown = "";
      const watch = setInterval(() => {
        const text = document.querySelector(".update-status")?.textContent ?? "";
        if (text && text !== shown) report({ step: "status", text: (shown = text) });
      }, 10);

      [...card.querySelectorAll("button")].find((b) => b.textContent.includes("立即下载并安装")).click();
      // A successful installation restarts the program before this ends.
      await until(() => document.querySelector(".update-status-error"), "a refusal", 240000);
      sampling = false;
      clearInterval(watch);
      clearInterval(ping);
      const buttons = [...card.querySelectorAll("button")].map((b) => b.title || b.textContent);
      report({ step: "refused", text: document.querySelector(".update-status").textContent, buttons, idleFrames, frames, pings, events });
      await end(42);
    } catch (error) {
      report({ step: "failed", error: String(error && error.message ? error.message : error) });
      await end(3);
    }
  })();
})();
