// A block of timeline rows. A long book has hundreds of chapters; laying out
// every card at once takes the browser far longer than a view switch may,
// so a block that starts away from the visible part of the grid is a single
// placeholder row until it scrolls near, and stays rendered from then on.
import { useEffect, useRef, useState, type ReactNode, type RefObject } from "react";

/** Rows per block. */
export const BLOCK_ROWS = 12;
/** A guess at a row's height while it is a placeholder. */
const ROW_HEIGHT_GUESS = 64;

export interface TimelineBlockProps {
  /** Rendered at once (the first block), without waiting to scroll near. */
  eager: boolean;
  rowCount: number;
  columnCount: number;
  scrollRoot: RefObject<HTMLElement | null>;
  children: () => ReactNode;
}

export function TimelineBlock({ eager, rowCount, columnCount, scrollRoot, children }: TimelineBlockProps) {
  const [shown, setShown] = useState(eager);
  const placeholder = useRef<HTMLTableRowElement | null>(null);

  useEffect(() => {
    const target = placeholder.current;
    if (shown || !target || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) setShown(true);
      },
      { root: scrollRoot.current, rootMargin: "600px 0px" },
    );
    observer.observe(target);
    return () => observer.disconnect();
  }, [shown, scrollRoot]);

  if (shown || typeof IntersectionObserver === "undefined") return <tbody>{children()}</tbody>;
  return (
    <tbody>
      <tr ref={placeholder} className="timeline-placeholder" style={{ height: rowCount * ROW_HEIGHT_GUESS }}>
        <td colSpan={columnCount} />
      </tr>
    </tbody>
  );
}
