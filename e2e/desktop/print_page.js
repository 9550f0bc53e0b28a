// Brings the real window to the moment before a writer's click on the
// export centre's PDF export: the data root confirmed, the export centre
// open with PDF chosen. Then it writes where the export button is on the
// screen and the book's title, as a line starting "print-target ". The
// click itself must be a real one (a pop-up needs it), so the test makes it.
(() => {
  if (window.opener || !document.getElementById("root")) return;

  async function until(check, what, timeout = 60000) {
    const end = performance.now() + timeout;
    for (;;) {
      const value = check();
      if (value) return value;
      if (performance.now() > end) throw new Error(`timed out waiting for ${what}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  const button = (label) => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === label && !b.disabled);
  const click = async (label) => (await until(() => button(label), `the button ${label}`)).click();

  (async () => {
    await until(() => document.querySelector(".app-shell"), "the workspace");
    await click("确认使用此目录");
    await until(() => !document.body.innerText.includes("设置小说数据保存目录"), "the data-root dialog to close");
    document.querySelector('button[aria-label="关闭新手向导"]')?.click();
    await click("文件 ▾");
    await click("稿件编译导出中心");
    await click("📘 专业 PDF");
    const run = await until(() => document.querySelector(".export-run"), "the export button");
    run.scrollIntoView({ block: "center" });
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 200)));
    const box = run.getBoundingClientRect();
    const title = document.querySelector(".project-title").textContent.trim();
    console.log(
      "print-target " +
        JSON.stringify({ x: Math.round(window.screenX + box.left + box.width / 2), y: Math.round(window.screenY + box.top + box.height / 2), title }),
    );
  })().catch((error) => console.error("print page script failed: " + (error && error.message ? error.message : error)));
})();
