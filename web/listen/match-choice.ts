// Whose beats the player's strikes count against, as the listen section's
// choice says: every sounding ball's (a polyrhythm played whole), the lead
// ball's (the pulse the others join), or one ball's by its number (one
// line of a polyrhythm practised over the rest). The lead is asked at each
// strike, so that a new lead counts from its next strike. A ball chosen by
// a number no ball has, or the lead while nothing sounds, matches nothing:
// the strikes are counted as unmatched, not scored against another ball.
import type { MatchChoice } from '../storage';

/** The balls (by `seq`) whose beats count, or null for every ball's. */
export function matchedBalls(
  choice: MatchChoice,
  balls: readonly { seq: number }[],
  leadSeq: number | null,
): ReadonlySet<number> | null {
  if (choice === 'every') return null;
  if (choice === 'lead') return new Set(leadSeq === null ? [] : [leadSeq]);
  const ball = balls[choice - 1];
  return new Set(ball ? [ball.seq] : []);
}
