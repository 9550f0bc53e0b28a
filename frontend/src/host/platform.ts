// Which system the page runs on, as the browser tells it.
import { isApplePlatform, shortcutHint } from "../model/shortcutHint";

export function onApplePlatform(): boolean {
  return isApplePlatform(navigator.userAgent + " " + (navigator.platform ?? ""));
}

/** A shortcut hint for this system: "Ctrl+S" here, "Cmd+S" on a Mac. */
export const shortcut = (keys: string) => shortcutHint(keys, onApplePlatform());
