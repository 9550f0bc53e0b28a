// Browser-test page of the editor: a small stand-in for the workspace that
// keeps one project in local storage, lists its items, and wires the
// manuscript pane and the find bar as the workspace does.
import { StrictMode, useCallback, useRef, useState } from "react";
import { createRoot } from "react-dom/client";
import type { ProjectState } from "../../model/records";
import { nowIso } from "../../model/records";
import { countWords } from "../../model/words";
import { FindReplaceBar } from "../FindReplaceBar";
import { ManuscriptPane, type ManuscriptPaneHandle } from "../ManuscriptPane";
import { htmlToStoredText, plainTextForCount } from "../../model/storedText";
import { localSearch } from "../../model/localSearch";
import { plainModeText, storedAfterPlainEdit } from "../../model/plainModeText";
import { writerText } from "../../model/writerText";
import { useFindReplace } from "../useFindReplace";

const PROJECT_KEY = "editor-harness.project";
let saveTimer = 0;

declare global {
  interface Window {
    __harness: {
      project(): ProjectState;
      storedText(itemId: string): string;
      select(itemId: string): void;
      pane(): ManuscriptPaneHandle | null;
      edits: number;
      flush(): void;
      conversions: {
        htmlToStoredText: (html: string) => string;
        plainTextForCount: (stored: string) => string;
        countWords: (text: string) => number;
        writerText: (stored: string) => string;
        localSearch: typeof localSearch;
        plainModeText: (stored: string) => string;
        storedAfterPlainEdit: (stored: string, edited: string) => string;
      };
    };
  }
}

// A project too large for local storage (the typing benchmark) comes from
// the file named by `?project=`; it is then kept in memory only.
const projectUrl = new URLSearchParams(location.search).get("project");

async function loadProject(): Promise<ProjectState> {
  if (projectUrl) return (await fetch(projectUrl)).json() as Promise<ProjectState>;
  const raw = localStorage.getItem(PROJECT_KEY);
  if (!raw) throw new Error("the test seeds the project under " + PROJECT_KEY);
  return JSON.parse(raw) as ProjectState;
}

function Harness({ initial }: { initial: ProjectState }) {
  const [project, setProject] = useState<ProjectState>(initial);
  const projectRef = useRef(project);
  const [view, setView] = useState("write");
  const [selectedEntity, setSelectedEntity] = useState<string | null>(null);
  const [lineHeight, setLineHeight] = useState("2.0");
  const pane = useRef<ManuscriptPaneHandle>(null);

  const edit = useCallback((change: (p: ProjectState) => ProjectState) => {
    const next = change(projectRef.current);
    projectRef.current = next;
    window.__harness.edits++;
    // Stored like the workspace stores its library: once typing pauses.
    window.clearTimeout(saveTimer);
    saveTimer = window.setTimeout(() => window.__harness.flush(), 500);
    setProject(next);
  }, []);
  const selectItem = useCallback((itemId: string) => edit((p) => ({ ...p, selectedItemId: itemId })), [edit]);

  const findReplace = useFindReplace({ project, selectItem, edit, writingPane: pane });

  const item = project.binder.find((i) => i.id === project.selectedItemId) ?? null;
  const doc = project.documents.find((d) => d.binderItemId === item?.id);
  window.__harness = {
    ...window.__harness,
    project: () => projectRef.current,
    storedText: (itemId) => projectRef.current.documents.find((d) => d.binderItemId === itemId)?.content ?? "",
    select: selectItem,
    pane: () => pane.current,
    flush: () => {
      window.clearTimeout(saveTimer);
      if (!projectUrl) localStorage.setItem(PROJECT_KEY, JSON.stringify(projectRef.current));
    },
    conversions: { htmlToStoredText, plainTextForCount, countWords, writerText, localSearch, plainModeText, storedAfterPlainEdit },
  };

  return (
    <div style={{ display: "flex" }}>
      <nav className="harness-binder" style={{ width: 180, padding: 8 }}>
        {project.binder.map((i) => (
          <button key={i.id} data-item={i.id} style={{ display: "block" }} onClick={() => selectItem(i.id)}>
            {i.title}
          </button>
        ))}
        <button data-testid="toggle-find" onClick={findReplace.toggleOpen}>find</button>
        <div data-testid="view">{view}</div>
        <div data-testid="selected-entity">{selectedEntity ?? ""}</div>
      </nav>
      <section style={{ flex: 1 }}>
        <FindReplaceBar {...findReplace.barProps} />
        {view === "write" && (
          <ManuscriptPane
            ref={pane}
            selectedItem={item}
            content={doc?.content ?? ""}
            selectedWords={countWords(plainTextForCount(doc?.content ?? ""))}
            lastSavedAt={project.updatedAt}
            saveStatus="idle"
            onTitleChange={(title) =>
              item && edit((p) => ({ ...p, binder: p.binder.map((b) => (b.id === item.id ? { ...b, title } : b)) }))
            }
            onContentChange={(content) =>
              item &&
              edit((p) => ({
                ...p,
                documents: p.documents.map((d) => (d.binderItemId === item.id ? { ...d, content, updatedAt: nowIso() } : d)),
              }))
            }
            storyEntities={project.storyEntities}
            onSelectEntity={setSelectedEntity}
            onViewChange={setView}
            editorLineHeight={lineHeight}
            onLineHeightChange={setLineHeight}
            {...findReplace.paneSearchProps(item?.id ?? null)}
          />
        )}
      </section>
    </div>
  );
}

window.__harness = { edits: 0 } as Window["__harness"];
void loadProject().then((initial) =>
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <Harness initial={initial} />
    </StrictMode>,
  ),
);
