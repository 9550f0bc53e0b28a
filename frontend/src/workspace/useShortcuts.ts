// Keyboard shortcuts of the workspace, listened to on the window.
import { useEffect, useRef } from "react";

export interface ShortcutHandlers {
  save(): void;
  toggleFind(): void;
  findOpen: boolean;
  zenMode(): boolean;
  closeFind(): void;
  leaveZen(): void;
}

export function useShortcuts(handlers: ShortcutHandlers) {
  const current = useRef(handlers);
  current.current = handlers;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const h = current.current;
      const key = e.key.toLowerCase();
      if ((e.ctrlKey || e.metaKey) && key === "s") {
        e.preventDefault();
        h.save();
      } else if ((e.ctrlKey || e.metaKey) && key === "f") {
        e.preventDefault();
        h.toggleFind();
      } else if (e.key === "Escape") {
        if (h.findOpen) {
          e.preventDefault();
          h.closeFind();
        } else if (h.zenMode()) {
          e.preventDefault();
          h.leaveZen();
        }
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
