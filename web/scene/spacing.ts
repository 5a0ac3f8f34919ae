// Pure placement rules for the pivots on the rail.

export const SPACING_PASSES = 60;

// Pushes sorted pivot positions apart until neighbours are at least
// 2 × radius apart, keeping each within [radius, width − radius]. When the
// rail is too short for all of them the passes run out and the positions
// stay within bounds, some closer than that.
export function spreadPivots(sorted: readonly number[], radius: number, width: number): number[] {
  const d = 2 * radius;
  const lo = radius;
  const hi = width - radius;
  const clampX = (x: number) => Math.min(Math.max(x, lo), hi);
  const a = sorted.map(clampX);
  for (let pass = 0; pass < SPACING_PASSES; pass++) {
    let moved = false;
    for (let i = 0; i + 1 < a.length; i++) {
      const g = a[i + 1]! - a[i]!;
      if (g >= d) continue;
      let l = a[i]! - (d - g) / 2;
      let r = a[i + 1]! + (d - g) / 2;
      if (l < lo) {
        l = lo;
        r = Math.max(r, lo + d);
      }
      if (r > hi) {
        r = hi;
        l = Math.min(l, hi - d);
      }
      if (l !== a[i] || r !== a[i + 1]) moved = true;
      a[i] = l;
      a[i + 1] = r;
    }
    if (!moved) break;
  }
  return a.map(clampX);
}

// Even spread of n balls after a resize: the i-th at (i + 1) / (n + 1).
export function evenPositions(n: number, width: number): number[] {
  return Array.from({ length: n }, (_, i) => ((i + 1) / (n + 1)) * width);
}
