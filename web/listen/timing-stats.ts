// How the player kept time, in figures: the mean and spread of strikes'
// deviations, the last one in words, the trend over the last minute, and
// how far the first strike after a silent stretch was off. Pure, so that
// the strip on the stage, the screen reader's summary and the practice log
// say the same.
import type { Hit } from './hit';

/** The strip and its figures look at the last this many strikes. */
export const RECENT_COUNT = 16;
/** The trend looks this far back (s). */
export const TREND_SECONDS = 60;
// A trend needs this many strikes over at least this long: fewer, or
// closer together, and one stray strike would set it.
export const TREND_MIN_HITS = 8;
export const TREND_MIN_SPAN = 15;
// A drift of the fitted line smaller than this over the span is steady: a
// trained player hears about 10-20 ms of asynchrony against a click, so a
// smaller drift is below what the player could act on.
export const TREND_DRIFT_MS = 15;
// Below half a millisecond a deviation reads as on the beat.
export const ON_BEAT_MS = 0.5;

export interface Spread {
  /** Mean deviation (ms), negative early. */
  meanMs: number;
  /** Standard deviation about that mean (ms). */
  spreadMs: number;
}

/** Mean and standard deviation of deviations given in seconds, in ms; null for none. */
export function spreadOf(deviations: readonly number[]): Spread | null {
  const n = deviations.length;
  if (n === 0) return null;
  const mean = deviations.reduce((s, d) => s + d, 0) / n;
  const variance = deviations.reduce((s, d) => s + (d - mean) ** 2, 0) / n;
  return { meanMs: mean * 1000, spreadMs: Math.sqrt(variance) * 1000 };
}

export type Lateness =
  { kind: 'onBeat' } | { kind: 'early'; ms: number } | { kind: 'late'; ms: number };

/** A deviation (s) as the player reads it: whole ms early or late. */
export function lateness(deviation: number): Lateness {
  const ms = Math.round(Math.abs(deviation) * 1000);
  if (Math.abs(deviation) * 1000 < ON_BEAT_MS || ms === 0) return { kind: 'onBeat' };
  return deviation < 0 ? { kind: 'early', ms } : { kind: 'late', ms };
}

export type Trend = 'rushing' | 'dragging' | 'steady';

/**
 * The trend of the strikes within TREND_SECONDS of the newest: the least
 * squares line of deviation over time, and how far it moves from the first
 * of them to the newest. Moving earlier by TREND_DRIFT_MS or more is
 * rushing, later dragging, else steady; null with too few strikes.
 */
export function trendOf(hits: readonly Hit[]): Trend | null {
  const newest = hits.at(-1);
  if (!newest) return null;
  const window = hits.filter((h) => h.time >= newest.time - TREND_SECONDS);
  const span = newest.time - window[0]!.time;
  if (window.length < TREND_MIN_HITS || span < TREND_MIN_SPAN) return null;
  const n = window.length;
  const meanT = window.reduce((s, h) => s + h.time, 0) / n;
  const meanD = window.reduce((s, h) => s + h.deviation, 0) / n;
  let num = 0;
  let den = 0;
  for (const h of window) {
    num += (h.time - meanT) * (h.deviation - meanD);
    den += (h.time - meanT) ** 2;
  }
  const driftMs = (num / den) * span * 1000;
  if (driftMs <= -TREND_DRIFT_MS) return 'rushing';
  if (driftMs >= TREND_DRIFT_MS) return 'dragging';
  return 'steady';
}

/**
 * Keeps the strikes of a stretch of listening and gives its figures. The
 * first strike on a sounding beat after strikes on silent ones tells how
 * far the player drifted alone.
 */
export class TimingTally {
  private hits: Hit[] = [];
  private inSilence = false;
  private afterSilence: Hit | null = null;

  add(hit: Hit): void {
    this.hits.push(hit);
    // A minute back is all the trend needs; RECENT_COUNT is fewer.
    const before = hit.time - TREND_SECONDS;
    if (this.hits.length > RECENT_COUNT && this.hits[0]!.time < before) {
      const keep = this.hits.findIndex((h) => h.time >= before);
      this.hits = this.hits.slice(Math.min(keep, this.hits.length - RECENT_COUNT));
    }
    if (hit.silent) this.inSilence = true;
    else if (this.inSilence) {
      this.inSilence = false;
      this.afterSilence = hit;
    }
  }

  clear(): void {
    this.hits = [];
    this.inSilence = false;
    this.afterSilence = null;
  }

  /** The last RECENT_COUNT strikes, oldest first. */
  recent(): readonly Hit[] {
    return this.hits.slice(-RECENT_COUNT);
  }

  last(): Hit | null {
    return this.hits.at(-1) ?? null;
  }

  recentSpread(): Spread | null {
    return spreadOf(this.recent().map((h) => h.deviation));
  }

  trend(): Trend | null {
    return trendOf(this.hits);
  }

  /** The first strike on a sounding beat after the last silent stretch. */
  firstAfterSilence(): Hit | null {
    return this.afterSilence;
  }
}
