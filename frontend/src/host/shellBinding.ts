// The page's binding to the desktop shell's command calls. The bridge loads
// this module on its first command (it is a chunk of its own) and reuses it.
//
// The shell injects one frozen object into the page before any script runs:
//   window.__QUILLORA__ = { invoke(name: string, args: object): Promise<unknown> }
// `invoke` resolves with the command's JSON value, or rejects with the back
// end's error text. Its presence is what makes the page a desktop host.
// Arguments that are not plain JSON data, or too large, it refuses itself at
// once, with the reason ("命令参数无法传给后端：..."): every call settles.

/**
 * The largest call the shell's binding takes, in UTF-16 code units of its
 * JSON text: the binding refuses a larger one (kMaxCallUnits in the shell's
 * page binding). Work that must cross in parts sizes them by it.
 */
export const MAX_CALL_UNITS = 64 * 1024 * 1024;

export type InvokeFn = (name: string, args: Record<string, string>) => Promise<unknown>;

declare global {
  interface Window {
    __QUILLORA__?: { readonly invoke: InvokeFn };
  }
}

export function shellInvoke(): InvokeFn | undefined {
  const fn = typeof window === "undefined" ? undefined : window.__QUILLORA__?.invoke;
  return typeof fn === "function" ? fn : undefined;
}

/** Every command the page sends goes through here. */
export function invoke(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const fn = shellInvoke();
  if (!fn) return Promise.reject(new Error("desktop shell not present"));
  try {
    // Commands take texts; plug-ins also take numbers, which the shell passes on as JSON.
    return fn(name, args as Record<string, string>);
  } catch (err) {
    return Promise.reject(err);
  }
}
