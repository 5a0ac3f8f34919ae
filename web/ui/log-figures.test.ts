import { describe, expect, test } from 'vitest';
import type { LogSession } from '../storage';
import {
  CHART_DAYS,
  daysBetween,
  minutesPerDay,
  TIMING_SESSIONS,
  timingBySession,
  topTempoByScheme,
} from './log-figures';

// A session begun at a local time, so the days below are the user's own.
function session(
  y: number,
  mo: number,
  d: number,
  h: number,
  more: Partial<LogSession> = {},
): LogSession {
  return {
    start: new Date(y, mo - 1, d, h, 0).toISOString(),
    seconds: 600,
    scheme: null,
    hits: 0,
    meanMs: null,
    spreadMs: null,
    silentMeanMs: null,
    routine: null,
    topBpm: null,
    ...more,
  };
}

const TODAY = new Date(2027, 0, 2, 9, 0);

describe('minutes per day', () => {
  test('eight weeks to today, each session on the day it began, older ones left out', () => {
    const days = minutesPerDay(
      [
        session(2027, 1, 2, 8, { seconds: 90 }),
        session(2027, 1, 1, 23, { seconds: 3600 }), // runs past midnight: still the 1st
        session(2027, 1, 1, 7, { seconds: 300 }),
        session(2026, 11, 8, 12), // the first day shown
        session(2026, 11, 7, 12), // the day before it
      ],
      TODAY,
    );
    expect(days).toHaveLength(CHART_DAYS);
    expect(days[0]).toEqual({ day: '2026-11-08', minutes: 10 });
    expect(days.at(-1)).toEqual({ day: '2027-01-02', minutes: 1.5 });
    expect(days.at(-2)).toEqual({ day: '2027-01-01', minutes: 65 });
    expect(days.reduce((s, d) => s + d.minutes, 0)).toBe(76.5);
    // Every day once, in order.
    for (let i = 1; i < days.length; i++)
      expect(daysBetween(days[i - 1]!.day, days[i]!.day)).toBe(1);
  });
});

describe('top tempo per scheme', () => {
  test('each day’s highest per scheme, in time order; sessions without a trainer left out', () => {
    const lines = topTempoByScheme([
      session(2027, 1, 2, 8, { scheme: 'Evening', topBpm: 110 }),
      session(2026, 12, 30, 8, { scheme: 'Evening', topBpm: 96 }),
      session(2026, 12, 30, 18, { scheme: 'Evening', topBpm: 104 }),
      session(2026, 12, 31, 8, { topBpm: 80 }),
      session(2026, 12, 31, 9, { scheme: 'Waltz' }),
      session(2026, 12, 29, 9, { scheme: 'Evening', topBpm: 100 }),
    ]);
    expect(lines).toEqual([
      {
        scheme: 'Evening',
        points: [
          { day: '2026-12-29', bpm: 100 },
          { day: '2026-12-30', bpm: 104 },
          { day: '2027-01-02', bpm: 110 },
        ],
      },
      { scheme: null, points: [{ day: '2026-12-31', bpm: 80 }] },
    ]);
  });
});

describe('timing per session', () => {
  test('only sessions that listened, the newest 60', () => {
    const sessions = Array.from({ length: 70 }, (_, i) =>
      session(2026, 12, 1, 0, {
        start: new Date(Date.UTC(2026, 11, 1) + i * 3_600_000).toISOString(),
        ...(i % 7 === 0 ? {} : { hits: 50, meanMs: i, spreadMs: i / 2 }),
      }),
    );
    const timed = timingBySession(sessions);
    const listened = sessions.filter((s) => s.meanMs !== null);
    expect(timed).toHaveLength(TIMING_SESSIONS);
    expect(timed.at(-1)).toEqual({ start: listened.at(-1)!.start, meanMs: 69, spreadMs: 34.5 });
    expect(timed[0]!.start).toBe(listened[listened.length - TIMING_SESSIONS]!.start);
  });
});
