// The page's binding to the shell's process plug-in, loaded on demand when
// an installation starts (a chunk of its own).
import { invoke } from "./shellBinding";

/** Ends the program and starts it again; the shell writes pending edits first. */
export async function relaunch(): Promise<void> {
  await invoke("plugin:process|restart", {});
}
