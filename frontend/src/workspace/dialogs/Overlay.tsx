// The fixed, blurred overlay every dialog of the workspace sits on. A click
// on the overlay itself (outside the card) calls `onOutsideClick`.
import type { ReactNode } from "react";

export function Overlay(props: { onOutsideClick?: () => void; label: string; children: ReactNode; className?: string }) {
  return (
    <div
      className="dialog-overlay"
      role="presentation"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) props.onOutsideClick?.();
      }}
    >
      <div className={"dialog-card " + (props.className ?? "")} role="dialog" aria-modal="true" aria-label={props.label}>
        {props.children}
      </div>
    </div>
  );
}
