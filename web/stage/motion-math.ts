// Per-frame arithmetic of a ball that is not at the core's command: the
// glide back to rest after a release, and the pulse that rings on its beats.

export const RETURN_DURATION = 0.28;
export const ACCENT_PERIOD = 4;

// Where a returning ball is at time t: a cubic ease-out from `from` to `to`.
export function returnPosition(
  from: { x: number; y: number },
  to: { x: number; y: number },
  retStart: number,
  t: number,
): { x: number; y: number } {
  // Clamped below too: the picture's clock may stand a little before the
  // glide's start when the output latency or the picture delay grew since.
  const k = Math.min(1, Math.max(0, (t - retStart) / RETURN_DURATION));
  const e = 1 - (1 - k) ** 3;
  return { x: from.x + (to.x - from.x) * e, y: from.y + (to.y - from.y) * e };
}

export interface Pulse {
  pulse: number; // 1 on a beat, falling off on both sides
  accent: boolean; // every ACCENT_PERIOD-th beat since the ball's start
  beatIndex: number; // the beat the frame is in, or -1 before beat 0
}

// The visual beat of a sounding ball at its beat phase b (beat k at phase
// k, counted from its own beat 0).
export function beatPulse(b: number): Pulse {
  const k = Math.floor(b);
  if (!(k >= 0)) return { pulse: 0, accent: false, beatIndex: -1 };
  const f = b - k;
  return {
    pulse: Math.exp(-7 * Math.min(f, 1 - f)),
    accent: k % ACCENT_PERIOD === 0,
    beatIndex: k,
  };
}

// Frame interval in seconds, kept within 1..50 ms so a stall does not give
// the contact shading huge velocities.
export function frameInterval(nowMs: number, previousMs: number): number {
  return Math.min(Math.max((nowMs - previousMs) / 1000, 0.001), 0.05);
}
