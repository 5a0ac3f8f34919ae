// Which ball the keys act on, and where a ball added by key goes: rules on
// the pivots' positions along the rail, apart from the balls themselves.

export interface RailEntry {
  seq: number;
  x: number; // pivot position
}

/**
 * The ball next to the selected one by position (ties by creation), step
 * 1 to the right and -1 to the left, round from one end to the other. With
 * none selected (or the selected one gone), Right starts at the leftmost
 * ball and Left at the rightmost. Null with no ball at all.
 */
export function neighbour(
  entries: readonly RailEntry[],
  selected: number | null,
  step: 1 | -1,
): number | null {
  if (entries.length === 0) return null;
  const order = [...entries].sort((a, b) => a.x - b.x || a.seq - b.seq);
  const at = order.findIndex((e) => e.seq === selected);
  if (at < 0) return (step > 0 ? order[0]! : order[order.length - 1]!).seq;
  return order[(at + step + order.length) % order.length]!.seq;
}

/**
 * The middle of the widest stretch of the rail without a pivot, the rail's
 * ends counting as its bounds; of equally wide stretches the leftmost. Kept
 * a radius inside the ends, where every pivot must be.
 */
export function freeSpaceCentre(pivots: readonly number[], width: number, radius: number): number {
  const bounds = [0, ...[...pivots].sort((a, b) => a - b), width];
  let best = 0;
  let widest = -Infinity;
  for (let i = 0; i + 1 < bounds.length; i++) {
    const gap = bounds[i + 1]! - bounds[i]!;
    if (gap > widest) {
      widest = gap;
      best = (bounds[i]! + bounds[i + 1]!) / 2;
    }
  }
  return Math.min(Math.max(best, radius), width - radius);
}
