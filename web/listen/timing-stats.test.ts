import { describe, expect, test } from 'vitest';
import type { Hit } from './hit';
import {
  lateness,
  RECENT_COUNT,
  spreadOf,
  TimingTally,
  TREND_DRIFT_MS,
  TREND_MIN_HITS,
  trendOf,
} from './timing-stats';

const hit = (time: number, deviation: number, silent = false, ball = 1): Hit => ({
  time,
  ball,
  deviation,
  silent,
});

// A strike every half second over `seconds`, its deviation drifting
// linearly from `fromMs` to `toMs`.
function drifting(seconds: number, fromMs: number, toMs: number, start = 100): Hit[] {
  const n = Math.round(seconds / 0.5) + 1;
  return Array.from({ length: n }, (_, i) =>
    hit(start + i * 0.5, (fromMs + ((toMs - fromMs) * i) / (n - 1)) / 1000),
  );
}

describe('a strike in words and figures', () => {
  test.each([
    [0.012, { kind: 'late', ms: 12 }],
    [-0.008, { kind: 'early', ms: 8 }],
    [0.0004, { kind: 'onBeat' }],
    [-0.0004, { kind: 'onBeat' }],
    [0.0125, { kind: 'late', ms: 13 }],
  ])('%s s is %j', (deviation, expected) => {
    expect(lateness(deviation)).toEqual(expected);
  });

  test('mean and spread are the mean and standard deviation, in ms', () => {
    expect(spreadOf([])).toBeNull();
    const s = spreadOf([-0.01, 0.01, 0.02, 0.02])!;
    expect(s.meanMs).toBeCloseTo(10, 9);
    expect(s.spreadMs).toBeCloseTo(Math.sqrt((400 + 0 + 100 + 100) / 4), 9);
  });
});

describe('the trend over the last minute', () => {
  test.each([
    ['getting earlier', drifting(40, 0, -TREND_DRIFT_MS - 5), 'rushing'],
    ['getting later', drifting(40, -10, TREND_DRIFT_MS), 'dragging'],
    ['early but holding', drifting(40, -30, -30 + TREND_DRIFT_MS / 2), 'steady'],
    ['too short a stretch', drifting(10, 0, -60), null],
    ['too few strikes', drifting(40, 0, -60).filter((_, i) => i % 12 === 0), null],
  ] as const)('%s: %s', (_, hits, expected) => {
    expect(trendOf(hits)).toBe(expected);
  });

  test('only the last minute counts: an old drag does not outlast it', () => {
    const old = drifting(60, 0, 60, 0);
    const now = drifting(40, 60, 60, 70);
    expect(trendOf([...old, ...now])).toBe('steady');
    expect(trendOf(old)).toBe('dragging');
  });

  test('one wild strike among steady ones does not make a trend', () => {
    const hits = drifting(40, 0, 0);
    hits[hits.length - 1] = { ...hits.at(-1)!, deviation: -0.08 };
    expect(hits.length).toBeGreaterThanOrEqual(TREND_MIN_HITS);
    expect(trendOf(hits)).toBe('steady');
  });
});

describe('a tally of strikes', () => {
  test('gives the last 16, and keeps a minute for the trend', () => {
    const tally = new TimingTally();
    const hits = drifting(90, 0, -90);
    for (const h of hits) tally.add(h);
    expect(tally.recent()).toEqual(hits.slice(-RECENT_COUNT));
    expect(tally.last()).toEqual(hits.at(-1));
    expect(tally.recentSpread()!.meanMs).toBeCloseTo(
      (hits.slice(-RECENT_COUNT).reduce((s, h) => s + h.deviation, 0) / RECENT_COUNT) * 1000,
      9,
    );
    expect(tally.trend()).toBe('rushing');
  });

  test('the first strike on a sounding beat after silent ones is the one after the silence', () => {
    const tally = new TimingTally();
    tally.add(hit(1, 0.001));
    expect(tally.firstAfterSilence()).toBeNull();
    tally.add(hit(2, -0.02, true));
    tally.add(hit(3, -0.03, true));
    expect(tally.firstAfterSilence()).toBeNull();
    tally.add(hit(4, -0.035));
    tally.add(hit(5, -0.01));
    expect(tally.firstAfterSilence()).toEqual(hit(4, -0.035));
    tally.add(hit(6, 0.02, true));
    tally.add(hit(7, 0.025));
    expect(tally.firstAfterSilence()).toEqual(hit(7, 0.025));
    tally.clear();
    expect([tally.last(), tally.firstAfterSilence(), tally.recentSpread()]).toEqual([
      null,
      null,
      null,
    ]);
  });
});
