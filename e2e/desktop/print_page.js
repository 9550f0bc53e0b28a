// Brings the real window to the moment before a writer's click on the
// export centre's PDF export, with the export centre open, PDF chosen and
// the counts of the book shown. The book is the starter book of a first
// start (the data root confirmed), or a given folder's book: the first load
// sets the library up and reloads. Then it writes where the export button is
// on the screen and the book's title, as a line starting "print-target ".
// The click itself must be a real one (a pop-up needs it), so the test
// makes it. With `timeSteps`, the page also writes its times of the click's
// way, from the click, as a line "print-steps {...}": the print window
// opened, the book written into it, the print called.
//
// The options ({ book: null | { id, title, dirPath, root, chapters },
// timeSteps }) are written in by print.mjs.
(() => {
  if (window.opener || !document.getElementById("root")) return;
  const { book, timeSteps } = __OPTIONS__;
  const LIBRARY_KEY = "scrivetaidwel.mvp.library";

  async function until(check, what, timeout = 180000) {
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

  let clickedAt = 0;
  function timeTheSteps() {
    const steps = {};
    const mark = (name) => (steps[name] = Math.round(performance.now() - clickedAt));
    const open = window.open;
    window.open = function (...args) {
      mark("window opened");
      const popup = open.apply(this, args);
      if (!popup) return popup;
      const doc = popup.document;
      const write = doc.write;
      doc.write = function (html) {
        steps.characters = html.length;
        write.call(this, html);
        mark("book written");
      };
      const print = popup.print;
      popup.print = function () {
        mark("print called");
        console.log("print-steps " + JSON.stringify(steps));
        print.call(this);
      };
      return popup;
    };
  }

  // True when the page reloads to take the book.
  function takeBook() {
    const stored = JSON.parse(localStorage.getItem(LIBRARY_KEY) ?? "null");
    if (stored?.activeProjectId === book.id) return false;
    const entry = { id: book.id, title: book.title, dirPath: book.dirPath, updatedAt: "2000-01-01T00:00:00.000Z" };
    localStorage.setItem(LIBRARY_KEY, JSON.stringify({ activeProjectId: book.id, projects: [entry] }));
    localStorage.setItem("scrivetaidwel.data.root", book.root);
    localStorage.setItem("scrivetaidwel.data.root.confirmed", "true");
    localStorage.setItem("scrivetaidwel.onboarding.completed", "true");
    location.reload();
    return true;
  }

  (async () => {
    await until(() => document.querySelector(".app-shell"), "the workspace");
    if (book === null) {
      await click("确认使用此目录");
      await until(() => !document.body.innerText.includes("设置小说数据保存目录"), "the data-root dialog to close");
      document.querySelector('button[aria-label="关闭新手向导"]')?.click();
    } else {
      if (takeBook()) return;
      await until(() => document.querySelectorAll(".binder-row").length >= book.chapters, "the book");
      await until(() => (document.querySelector(".editor-pane .ProseMirror")?.textContent.length ?? 0) > 0, "the first chapter");
    }
    await click("文件 ▾");
    await click("稿件编译导出中心");
    await click("📘 专业 PDF");
    const run = await until(() => document.querySelector(".export-run"), "the export button");
    // The counts of the book are made behind the dialog; the click comes
    // once they are shown, as a writer's would after a look.
    await until(() => /^\d+$/.test(document.querySelector('[data-stat="cjk"] strong')?.textContent ?? ""), "the counts");
    if (timeSteps) {
      timeTheSteps();
      run.addEventListener("click", () => (clickedAt = performance.now()), { capture: true });
    }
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
