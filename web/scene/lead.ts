// The lead ball: the one whose beats the others join and whose bars count
// the practice. It is the selected ball when that one sounds, else the
// sounding ball started first.
export interface LeadCandidate {
  seq: number;
  sounding: boolean;
  startOrder: number; // grows with every start; the earliest start is the smallest
}

export function leadBall<T extends LeadCandidate>(
  balls: readonly T[],
  selectedSeq: number | null,
): T | null {
  return leadOf(
    balls,
    selectedSeq,
    (b) => b.sounding,
    (b) => b.startOrder,
  );
}

// The same rule for a record that keeps these facts in its parts: each is
// read where it is, with nothing copied (the lead is asked every frame).
export function leadOf<T extends { seq: number }>(
  balls: readonly T[],
  selectedSeq: number | null,
  sounding: (ball: T) => boolean,
  startOrder: (ball: T) => number,
): T | null {
  let lead: T | null = null;
  for (const ball of balls) {
    if (!sounding(ball)) continue;
    if (ball.seq === selectedSeq) return ball;
    if (!lead || startOrder(ball) < startOrder(lead)) lead = ball;
  }
  return lead;
}

// The first beat of a grid at or after `earliest`: its beat index, given
// the grid's phase at that moment (beat k at phase k).
export function nextBeatIndex(phase: number): number {
  if (!Number.isFinite(phase)) return 0;
  return Math.max(0, Math.ceil(phase - 1e-9));
}
