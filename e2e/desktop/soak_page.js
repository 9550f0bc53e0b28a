// A writer's long session with a big book, driven from inside the page: the
// same bridge calls and project switches whether a WebDriver runs this file
// or the program's test runner adds it to the page. It defines
// window.__quilloraSoak and does nothing on its own.
(() => {
  const invoke = (name, args) => window.__QUILLORA__.invoke(name, args);
  const LIBRARY_KEY = "scrivetaidwel.mvp.library";
  // The big book's entry is older than its folder, so the folder's state is
  // what the workspace shows and saves.
  const LONG_AGO = "2000-01-01T00:00:00.000Z";

  async function until(check, what, timeout = 180000) {
    const end = performance.now() + timeout;
    for (;;) {
      if (check()) return;
      if (performance.now() > end) throw new Error(`timed out waiting for ${what}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  // The whole project's word count, as the sidebar shows it.
  function shownTotalWords() {
    const text = document.querySelector(".today-words")?.textContent ?? "";
    const match = text.match(/项目累计\s*([\d,]+)\s*字/);
    return match ? Number(match[1].replace(/,/g, "")) : -1;
  }

  // Picks a project in the sidebar's project selector, as a click would.
  function choose(projectId) {
    const select = document.getElementById("project-chooser");
    const setValue = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
    setValue.call(select, projectId);
    select.dispatchEvent(new Event("change", { bubbles: true }));
  }

  // A small folder project in `root` and a library holding it and the big
  // book's folder, which the workspace loads when it becomes active. The
  // caller reloads the page afterwards.
  async function setUp({ root, big }) {
    const created = JSON.parse(await invoke("create_project_under_root", { rootDir: root, title: "短篇" }));
    const small = { ...JSON.parse(created.stateJson), dirPath: created.dirPath };
    const library = { activeProjectId: small.id, projects: [small, { id: big.id, title: big.title, dirPath: big.dirPath, updatedAt: LONG_AGO }] };
    localStorage.setItem(LIBRARY_KEY, JSON.stringify(library));
    localStorage.setItem("scrivetaidwel.data.root", root);
    localStorage.setItem("scrivetaidwel.data.root.confirmed", "true");
    return { id: small.id, dirPath: small.dirPath };
  }

  // Switches back and forth through the project selector; each switch is
  // done when the sidebar counts the book that was chosen.
  async function switches({ big, small, count }) {
    await until(() => document.getElementById("project-chooser") !== null, "the project selector");
    const times = [];
    for (let i = 0; i < count; i++) {
      const toBig = i % 2 === 0;
      const target = toBig ? big : small;
      const started = performance.now();
      choose(target.id);
      await until(() => {
        const words = shownTotalWords();
        return (
          document.getElementById("project-chooser")?.value === target.id &&
          (toBig ? words >= big.minWords : words >= 0 && words < big.minWords)
        );
      }, `switch ${i + 1} to ${target.id}`);
      times.push(performance.now() - started);
    }
    return times;
  }

  // Loads the book and saves what came back, `count` times.
  async function roundTrips({ dirPath, count }) {
    const times = [];
    for (let i = 0; i < count; i++) {
      let started = performance.now();
      const text = await invoke("load_project", { dirPath });
      const load = performance.now() - started;
      if (typeof text !== "string" || !text.startsWith("{")) throw new Error(`round ${i + 1}: load gave ${typeof text}`);
      started = performance.now();
      await invoke("save_project", { dirPath, stateJson: text });
      times.push({ load, save: performance.now() - started, chars: text.length });
    }
    return times;
  }

  window.__quilloraSoak = { setUp, switches, roundTrips, shownTotalWords };
})();
