// For the state layer's tests: a fake desktop shell in front of project
// folders, and a notify port that records what the page says and answers its
// questions. The real bridge runs against the fake shell, so its messages go
// through the same port.
import type { ProjectState } from "../model/records";
import type { ProjectChanges } from "../model/projectChanges";
import { setNotifyPort, type NotifyPort } from "../host/notify";

export type Answer = unknown | ((args: Record<string, string>) => unknown);

export interface Call {
  name: string;
  args: Record<string, string>;
  /** The page's active project when the command was sent. */
  active: string;
}

/** A state as `load_project` gives it: without the folder. */
export function asLoaded(state: ProjectState): ProjectState {
  const loaded: Partial<ProjectState> = { ...state };
  delete loaded.dirPath;
  return loaded as ProjectState;
}

/**
 * A change set applied to the state it starts from, as the back end applies
 * it (commands/project_changes); null when it does not start from `base`.
 */
export function applyChanges(base: ProjectState, changes: ProjectChanges): ProjectState | null {
  const from = base as unknown as Record<string, unknown>;
  if (changes.base.id !== from.id || changes.base.updatedAt !== from.updatedAt) return null;
  const next: Record<string, unknown> = { ...from };
  for (const key of changes.unset) delete next[key];
  Object.assign(next, changes.set);
  for (const [key, entries] of Object.entries(changes.lists)) {
    const list = from[key] as unknown[];
    if (entries.some((e) => typeof e === "number" && (e < 0 || e >= list.length))) return null;
    next[key] = entries.map((e) => (typeof e === "number" ? list[e] : e));
  }
  return next as unknown as ProjectState;
}

/**
 * Installs the shell. `folders` maps a folder to the state it holds;
 * `save_project`, `save_project_changes` and `load_project` work on them
 * (the change sets against the state each folder last loaded or saved), every other command answers
 * from `script` (an Error answer fails with its message). A command named in
 * `failing` fails; one named in `held` waits until `release()`; there,
 * "save_project" stands for both ways of saving.
 */
export function installFakeBackEnd(projects: ProjectState[], script: Record<string, Answer> = {}) {
  const folders = new Map(projects.filter((p) => p.dirPath).map((p) => [p.dirPath as string, asLoaded(p)]));
  // What the back end knows each folder holds: the base of change sets.
  const known = new Map<string, ProjectState>();
  const calls: Call[] = [];
  const failing = new Set<string>();
  const held = new Set<string>();
  const waiting: Array<() => void> = [];
  const backEnd = {
    folders,
    calls,
    failing,
    held,
    /** Reads the page's active project for each call; set once the store exists. */
    activeProject: () => "",
    release: () => waiting.splice(0).forEach((go) => go()),
    /** The states sent to be saved into `dirPath`, whole or as changes, in order. */
    savesTo: (dirPath: string) => sent.filter((s) => s.dirPath === dirPath).map((s) => s.state),
    /** The save calls, whole or as changes. */
    saves: () => calls.filter((c) => c.name === "save_project" || c.name === "save_project_changes"),
    names: () => calls.map((c) => c.name),
    /** The page's notes of chapters not yet in a folder, in order (kept apart from `calls`). */
    notes: [] as string[][],
    /** The chapters a page whose process died had left: the answer to the next note, once. */
    lost: [] as string[],
  };
  const sent: Array<{ dirPath: string; state: ProjectState }> = [];
  const write = (dirPath: string, state: ProjectState) => {
    known.set(dirPath, state);
    folders.set(dirPath, asLoaded(state));
  };
  const answer = (name: string, args: Record<string, string>): unknown => {
    if (name === "save_project") {
      write(args.dirPath, JSON.parse(args.stateJson) as ProjectState);
      return null;
    }
    if (name === "save_project_changes") {
      const base = known.get(args.dirPath);
      const next = base && applyChanges(base, JSON.parse(args.changesJson) as ProjectChanges);
      if (!next) return false;
      write(args.dirPath, next);
      return true;
    }
    if (name === "load_project") {
      const state = folders.get(args.dirPath);
      if (!state) throw "缺少 project.sqlite";
      // Kept, as the page keeps it, with the folder it was loaded from.
      known.set(args.dirPath, { ...(JSON.parse(JSON.stringify(state)) as ProjectState), dirPath: args.dirPath });
      return JSON.stringify(state);
    }
    if (!Object.hasOwn(script, name)) throw `Command ${name} not found`;
    const entry = script[name];
    const value = typeof entry === "function" ? (entry as (a: Record<string, string>) => unknown)(args) : entry;
    if (value instanceof Error) throw value.message;
    return value;
  };
  const invoke = async (name: string, args: Record<string, string>): Promise<unknown> => {
    if (name === "note_unsent_edits") {
      backEnd.notes.push(JSON.parse(args.chapters) as string[]);
      return backEnd.lost.splice(0);
    }
    calls.push({ name, args, active: backEnd.activeProject() });
    if (name === "save_project") sent.push({ dirPath: args.dirPath, state: JSON.parse(args.stateJson) as ProjectState });
    const base = known.get(args.dirPath);
    const changed = name === "save_project_changes" && base && applyChanges(base, JSON.parse(args.changesJson) as ProjectChanges);
    if (changed) sent.push({ dirPath: args.dirPath, state: changed });
    const kind = name === "save_project_changes" ? "save_project" : name;
    if (held.has(kind)) await new Promise<void>((go) => waiting.push(go));
    if (failing.has(kind)) throw "写入文件失败: No space left on device (os error 28)";
    return answer(name, args);
  };
  window.__QUILLORA__ = { invoke };
  return backEnd;
}

/**
 * Puts a recording port in place: every text shown or asked, in order.
 * Questions are agreed to, and prompts take their default, unless
 * `answers` says otherwise (one answer per question, in order).
 */
export function installFakePort(answers: { confirm?: boolean[]; ask?: Array<string | null> } = {}) {
  const shown: string[] = [];
  const port: NotifyPort = {
    notify: (text) => void shown.push(text),
    confirm: (text) => {
      shown.push(text);
      return answers.confirm?.shift() ?? true;
    },
    ask: (text, defaultAnswer) => {
      shown.push(text);
      const next = answers.ask?.shift();
      return next === undefined ? defaultAnswer : next;
    },
  };
  const previous = setNotifyPort(port);
  return { shown, restore: () => setNotifyPort(previous) };
}
