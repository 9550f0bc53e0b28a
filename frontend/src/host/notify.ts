// The one way the page tells the writer something or asks a question: a
// message, a yes-or-no question, and a question with a typed answer. By
// default these are the browser's own dialogs (the desktop shell shows them
// as modal windows); tests put a port of their own in place.

export interface NotifyPort {
  notify(text: string): void;
  /** True when the writer agrees. */
  confirm(text: string): boolean;
  /** The typed answer, or null when the writer cancels. */
  ask(text: string, defaultAnswer: string): string | null;
}

/** The browser's alert, confirm and prompt, looked up on every call. */
export const browserDialogs: NotifyPort = {
  notify: (text) => window.alert(text),
  confirm: (text) => window.confirm(text),
  ask: (text, defaultAnswer) => window.prompt(text, defaultAnswer),
};

let port: NotifyPort = browserDialogs;

/** Puts `next` in place of the current port and gives back the one it replaced. */
export function setNotifyPort(next: NotifyPort): NotifyPort {
  const previous = port;
  port = next;
  return previous;
}

export function notify(text: string): void {
  port.notify(text);
}

export function confirm(text: string): boolean {
  return port.confirm(text);
}

export function ask(text: string, defaultAnswer: string): string | null {
  return port.ask(text, defaultAnswer);
}
