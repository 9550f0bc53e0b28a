// The page's binding to the shell's process plug-in, loaded on demand when
// an installation starts (a chunk of its own).
import { shellInvoke } from "./shellBinding";

/** Ends the program and starts it again; the shell writes pending edits first. */
export async function relaunch(): Promise<void> {
  const invoke = shellInvoke();
  if (!invoke) throw new Error("desktop shell not present");
  await invoke("plugin:process|restart", {});
}
