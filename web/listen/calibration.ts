// The round trip measured where the app can hear itself: clicks sent at
// known times on the audio clock, found again in the microphone. Every
// click comes back after the same lag, so the lag that most sent clicks
// share is the round trip, however close together the clicks are (a lag
// to a neighbour's arrival is shared by few). With headphones nothing comes
// back and there is no figure: the host's output + input latency stand in.
import type { Strike } from './strike-match';

/** Longest round trip believed (s): beyond it a strike is not a click's return. */
export const MAX_ROUND_TRIP = 0.5;
/** Lags within this (s) are the same lag: the detector places a click within a millisecond. */
export const SAME_LAG = 0.003;
/** Share of the sent clicks that must come back for the figure to stand. */
export const MIN_HEARD_SHARE = 0.6;

export interface Calibrated {
  /** Seconds from a click on the audio clock to its return in the microphone. */
  roundTrip: number;
  /** The clicks' peak level as heard back, for telling them from the player's strikes. */
  clickLevel: number;
  /** How many of the sent clicks came back. */
  heard: number;
}

const median = (values: readonly number[]): number => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
};

export function calibrate(sent: readonly number[], heard: readonly Strike[]): Calibrated | null {
  if (sent.length === 0) return null;
  // Every lag from a sent click to a strike after it, with the click it
  // came from, in lag order.
  const lags: { lag: number; click: number; level: number }[] = [];
  sent.forEach((time, click) => {
    for (const strike of heard) {
      const lag = strike.time - time;
      if (lag > 0 && lag <= MAX_ROUND_TRIP) lags.push({ lag, click, level: strike.level });
    }
  });
  lags.sort((a, b) => a.lag - b.lag);
  // The window of SAME_LAG holding lags of the most different clicks.
  let best: typeof lags = [];
  let bestClicks = 0;
  for (let i = 0, j = 0; i < lags.length; i++) {
    while (lags[j]!.lag < lags[i]!.lag - SAME_LAG) j++;
    const group = lags.slice(j, i + 1);
    const clicks = new Set(group.map((l) => l.click)).size;
    if (clicks > bestClicks) {
      best = group;
      bestClicks = clicks;
    }
  }
  if (bestClicks < MIN_HEARD_SHARE * sent.length) return null;
  return {
    roundTrip: median(best.map((l) => l.lag)),
    clickLevel: median(best.map((l) => l.level)),
    heard: bestClicks,
  };
}
