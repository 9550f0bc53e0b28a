// For the state layer's tests: a fake desktop shell in front of project
// folders, and a notify port that records what the page says and answers its
// questions. The real bridge runs against the fake shell, so its messages go
// through the same port.
import type { ProjectState } from "../model/records";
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
 * Installs the shell. `folders` maps a folder to the state it holds;
 * `save_project` and `load_project` work on them, every other command answers
 * from `script` (an Error answer fails with its message). A command named in
 * `failing` fails; one named in `held` waits until `release()`.
 */
export function installFakeBackEnd(projects: ProjectState[], script: Record<string, Answer> = {}) {
  const folders = new Map(projects.filter((p) => p.dirPath).map((p) => [p.dirPath as string, asLoaded(p)]));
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
    /** The states sent to `save_project` for `dirPath`, in order. */
    savesTo: (dirPath: string) =>
      calls.filter((c) => c.name === "save_project" && c.args.dirPath === dirPath).map((c) => JSON.parse(c.args.stateJson) as ProjectState),
    names: () => calls.map((c) => c.name),
  };
  const answer = (name: string, args: Record<string, string>): unknown => {
    if (name === "save_project") {
      folders.set(args.dirPath, asLoaded(JSON.parse(args.stateJson) as ProjectState));
      return null;
    }
    if (name === "load_project") {
      const state = folders.get(args.dirPath);
      if (!state) throw "缺少 project.sqlite";
      return JSON.stringify(state);
    }
    if (!Object.hasOwn(script, name)) throw `Command ${name} not found`;
    const entry = script[name];
    const value = typeof entry === "function" ? (entry as (a: Record<string, string>) => unknown)(args) : entry;
    if (value instanceof Error) throw value.message;
    return value;
  };
  const invoke = async (name: string, args: Record<string, string>): Promise<unknown> => {
    calls.push({ name, args, active: backEnd.activeProject() });
    if (held.has(name)) await new Promise<void>((go) => waiting.push(go));
    if (failing.has(name)) throw "写入文件失败: No space left on device (os error 28)";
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
