// The board's card order while a card is dragged, and a card's progress.
import type { BinderItem } from "../../model/records";

/**
 * The order with the dragged card taken out and put back at the index the
 * hovered card had before the removal. The same array when nothing moves
 * (an unknown id, the card over itself, or a card already at that index),
 * so a live reorder changes state only when the target index changes.
 */
export function moveCard(order: readonly BinderItem[], draggedId: string, overId: string): readonly BinderItem[] {
  if (draggedId === overId) return order;
  const from = order.findIndex((item) => item.id === draggedId);
  const to = order.findIndex((item) => item.id === overId);
  if (from < 0 || to < 0) return order;
  const next = order.slice();
  const [dragged] = next.splice(from, 1);
  next.splice(to, 0, dragged);
  return next;
}

/** Percent of the word target reached, capped at 100; 0 without a target. */
export function progressPercent(words: number, target: number): number {
  if (!target || !Number.isFinite(target) || target < 0) return 0;
  return Math.min((words / target) * 100, 100);
}
