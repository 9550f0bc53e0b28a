// The plot board: one card per chapter and unit in reading order. Dragging a
// card reorders the grid live; the order reached is committed when the drag
// ends, however it ends, and the board then shows the book's order again.
import { memo, useCallback, useEffect, useRef, useState, type DragEvent } from "react";
import { Plus } from "lucide-react";
import type { BinderItem } from "../../model/records";
import { grouped, statusLabel } from "../../model/labels";
import { useAfterFirstFrame } from "../../state/useAfterFirstFrame";
import { moveCard, progressPercent } from "./boardOrder";
import "./board.css";

export interface PlotBoardViewProps {
  boardItems: readonly BinderItem[];
  /** Words of each item's document, by item id (0 when absent). */
  wordsOf: (itemId: string) => number;
  selectedItemId: string | null;
  onAddChapter: () => void;
  onSelectItem: (itemId: string) => void;
  /** The cards in their new order, and the card that was dragged. */
  onReorderItems: (items: BinderItem[], movedId: string) => void;
}

/**
 * Cards in the board's first frame: more than a screen shows at any window
 * size (at most three columns of cards at least 220 px tall).
 */
export const FIRST_FRAME_CARDS = 48;

/**
 * How many cards to render: the first screenful while the board first
 * shows, every card from the task after its first frame. Building hundreds
 * of cards nobody sees yet would otherwise delay the board's first picture.
 */
function useCardLimit(): number {
  return useAfterFirstFrame() ? Number.POSITIVE_INFINITY : FIRST_FRAME_CARDS;
}


export function PlotBoardView(props: PlotBoardViewProps) {
  const { boardItems, wordsOf, selectedItemId, onAddChapter, onSelectItem, onReorderItems } = props;
  const [order, setOrder] = useState(boardItems);
  const [shownFrom, setShownFrom] = useState(boardItems);
  const [draggedId, setDraggedId] = useState<string | null>(null);
  const [fadedId, setFadedId] = useState<string | null>(null);
  // The drag handlers read these between renders.
  const orderRef = useRef(order);
  orderRef.current = order;
  const itemsRef = useRef(boardItems);
  itemsRef.current = boardItems;
  const draggedRef = useRef<string | null>(null);
  const fadeTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const cardLimit = useCardLimit();

  // The board follows the workspace's items whenever they change while no drag is under way.
  if (shownFrom !== boardItems && draggedId === null) {
    setShownFrom(boardItems);
    setOrder(boardItems);
  }

  useEffect(() => () => clearTimeout(fadeTimer.current), []);

  const commit = useRef(onReorderItems);
  commit.current = onReorderItems;

  // The handlers stay the same across renders, so a live reorder re-renders no card.
  const startDrag = useCallback((event: DragEvent, id: string) => {
    draggedRef.current = id;
    setDraggedId(id);
    event.dataTransfer.effectAllowed = "move";
    event.dataTransfer.setData("text/plain", id);
    // Fading the card at once would also fade the browser's drag image.
    fadeTimer.current = setTimeout(() => setFadedId(id), 0);
  }, []);

  const dragOver = useCallback((event: DragEvent, overId: string) => {
    // Only a card of this board reorders it: text or files dragged in from elsewhere do nothing.
    const dragged = draggedRef.current;
    if (dragged === null || dragged === overId) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "move";
    const next = moveCard(orderRef.current, dragged, overId);
    if (next !== orderRef.current) {
      orderRef.current = next;
      setOrder(next);
    }
  }, []);

  const endDrag = useCallback(() => {
    const moved = draggedRef.current;
    if (moved === null) return;
    draggedRef.current = null;
    clearTimeout(fadeTimer.current);
    setDraggedId(null);
    setFadedId(null);
    commit.current([...orderRef.current], moved);
    // The board shows the book's order again: the item's new place when the
    // workspace moved it (the new items arrive with this render), else where
    // it stood, when the drop left the book as it was.
    setOrder(itemsRef.current);
  }, []);

  return (
    <div className={"plot-board" + (draggedId ? " drag-active" : "")}>
      <header className="board-header">
        <div>
          <small>故事结构</small>
          <h2>剧情板</h2>
        </div>
        <button type="button" className="primary-button" onClick={onAddChapter}>
          <Plus size={16} />
          新建章节
        </button>
      </header>
      <div className="board-grid">
        {order.slice(0, cardLimit).map((item) => (
          <PlotCard
            key={item.id}
            id={item.id}
            title={item.title}
            status={item.status}
            synopsis={item.synopsis}
            target={item.targetWordCount}
            words={wordsOf(item.id)}
            active={item.id === selectedItemId}
            faded={item.id === fadedId}
            onSelect={onSelectItem}
            onDragStart={startDrag}
            onDragOver={dragOver}
            onDragEnd={endDrag}
          />
        ))}
      </div>
    </div>
  );
}

interface PlotCardProps {
  id: string;
  title: string;
  status: BinderItem["status"];
  synopsis: BinderItem["synopsis"];
  target: BinderItem["targetWordCount"];
  words: number;
  active: boolean;
  faded: boolean;
  onSelect: (itemId: string) => void;
  onDragStart: (event: DragEvent, id: string) => void;
  onDragOver: (event: DragEvent, id: string) => void;
  onDragEnd: () => void;
}

// Cards re-render only when what they show changes, so a live reorder of
// hundreds of cards only moves elements. A card takes the values it shows
// rather than its item: committing an order renumbers every item into a new
// record, and the cards whose title, status, synopsis and counts stay the same
// then stay as they are. A board makes hundreds of them: each card is kept to
// few nodes (the status dot is drawn by CSS, every text is one node).
const PlotCard = memo(function PlotCard({ id, title, status, synopsis, target: itemTarget, words, active, faded, ...on }: PlotCardProps) {
  const target = Number.isFinite(itemTarget) ? itemTarget : 0;
  return (
    <article
      id={"card-" + id}
      className={"plot-card" + (active ? " active" : "") + (faded ? " dragging" : "")}
      draggable
      onClick={() => on.onSelect(id)}
      onDragStart={(event) => on.onDragStart(event, id)}
      onDragOver={(event) => on.onDragOver(event, id)}
      onDragEnd={on.onDragEnd}
    >
      <div className={"card-status status-" + status}>{statusLabel(status)}</div>
      <h3>{title}</h3>
      <p className="card-synopsis">{synopsis || "还没有摘要。"}</p>
      <div className="card-progress">
        <div style={{ width: progressPercent(words, target) + "%" }} />
      </div>
      <small className="card-words">{`${grouped(words)} / ${grouped(target)} 字`}</small>
    </article>
  );
});
