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
  let lead: T | null = null;
  for (const ball of balls) {
    if (!ball.sounding) continue;
    if (ball.seq === selectedSeq) return ball;
    if (!lead || ball.startOrder < lead.startOrder) lead = ball;
  }
  return lead;
}

// The first beat of a grid at or after `earliest`: its beat index, given
// the grid's phase at that moment (beat k at phase k).
export function nextBeatIndex(phase: number): number {
  if (!Number.isFinite(phase)) return 0;
  return Math.max(0, Math.ceil(phase - 1e-9));
}
