// How the player kept time, in the page's words: the strike as "12 ms
// late", the last strikes' mean and spread, the minute's trend, the first
// strike after a silence. The strip shows the same without words; the
// screen reader gets these lines on request.
import { lateness, RECENT_COUNT, type TimingTally, type Trend } from '../listen/timing-stats';
import { text, textWith, type TextKey } from '../texts/i18n';

/** A deviation (s) as words: "12 ms late", "8 ms early", "on the beat". */
export function offWords(deviation: number): string {
  const off = lateness(deviation);
  if (off.kind === 'onBeat') return text('timingOnBeat');
  return textWith(off.kind === 'late' ? 'timingLate' : 'timingEarly', { ms: off.ms });
}

const TREND_TEXTS: Readonly<Record<Trend, TextKey>> = {
  rushing: 'timingRushing',
  dragging: 'timingDragging',
  steady: 'timingSteady',
};

/** The lines the tally gives now; a figure not yet known has none. */
export function timingLines(tally: TimingTally): string[] {
  const last = tally.last();
  if (!last) return [];
  const lines = [textWith('timingLast', { off: offWords(last.deviation) })];
  const recent = tally.recent();
  const spread = tally.recentSpread();
  if (spread && recent.length > 1) {
    lines.push(
      textWith('timingRecent', {
        count: Math.min(recent.length, RECENT_COUNT),
        mean: offWords(spread.meanMs / 1000),
        spread: Math.round(spread.spreadMs),
      }),
    );
  }
  const trend = tally.trend();
  if (trend) lines.push(textWith('timingTrend', { trend: text(TREND_TEXTS[trend]) }));
  const after = tally.firstAfterSilence();
  if (after) lines.push(textWith('timingAfterSilence', { off: offWords(after.deviation) }));
  return lines;
}

/** Everything at once, for the screen reader. */
export function timingSummary(tally: TimingTally): string {
  const lines = timingLines(tally);
  return lines.length === 0 ? text('timingNone') : lines.join('. ') + '.';
}
