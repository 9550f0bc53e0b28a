// Shortcut hints name the key the writer presses with the letter: Cmd on a
// Mac, Ctrl everywhere else (the editor's own shortcuts follow the same rule).

/** Whether a user agent or platform text names an Apple system. */
export function isApplePlatform(text: string): boolean {
  return /Mac|iPhone|iPad|iPod/i.test(text);
}

/** "Ctrl+B" or "Cmd+B" for `keys` "B". */
export function shortcutHint(keys: string, apple: boolean): string {
  return (apple ? "Cmd+" : "Ctrl+") + keys;
}
