import { describe, expect, test } from 'vitest';
import { calibrate } from './calibration';
import {
  judgeStrike,
  matchWindow,
  RoundTripFollower,
  type Beat,
  type Hearing,
} from './strike-match';

// Two balls, 120 and 80 BPM (3:2), from 1 s; the second bar (beats from 3 s) silent.
const beats: Beat[] = [
  ...Array.from({ length: 8 }, (_, n) => ({ time: 1 + n * 0.5, ball: 1, sounding: n < 4 })),
  ...Array.from({ length: 6 }, (_, n) => ({ time: 1 + n * 0.75, ball: 2, sounding: n < 3 })),
];
const window = matchWindow([0.5, 0.75]);
const roundTrip = 0.04;
const speakers: Hearing = { roundTrip, clickLevel: 0.05 };
const headphones: Hearing = { roundTrip, clickLevel: null };

describe('a strike matched to the nearest beat, less the round trip', () => {
  const cases = [
    { name: 'on the beat as heard', time: 1.5 + roundTrip, level: 0.5, ball: 1, ms: 0 },
    { name: '20 ms late', time: 1.5 + roundTrip + 0.02, level: 0.5, ball: 1, ms: 20 },
    {
      name: '15 ms early, on a beat of both',
      time: 2.5 + roundTrip - 0.015,
      level: 0.5,
      ball: 1,
      ms: -15,
    },
    { name: 'nearer the second ball', time: 1.75 + roundTrip + 0.03, level: 0.5, ball: 2, ms: 30 },
    {
      name: 'in a silent bar, where drift shows',
      time: 3.5 + roundTrip - 0.06,
      level: 0.5,
      ball: 1,
      ms: -60,
    },
    // Quiet, but in a silent bar nothing of the metronome's sounds.
    { name: 'a quiet strike in a silent bar', time: 3.5 + roundTrip, level: 0.04, ball: 1, ms: 0 },
    { name: 'a loud strike on a click’s moment', time: 2 + roundTrip, level: 0.3, ball: 1, ms: 0 },
  ];
  test.each(cases)('$name', ({ time, level, ball, ms }) => {
    const verdict = judgeStrike({ time, level }, beats, window, speakers);
    expect(verdict.kind).toBe('hit');
    if (verdict.kind !== 'hit') return;
    expect(verdict.beat.ball).toBe(ball);
    expect(verdict.deviation * 1000).toBeCloseTo(ms, 6);
  });
});

test('the metronome’s own clicks, heard back, are not scored; with headphones nothing is taken for them', () => {
  // Arriving a round trip after a sounding beat at about the calibrated level.
  for (const t of [1, 1.5, 1.75, 2.5]) {
    const click = { time: t + roundTrip + 0.002, level: 0.07 };
    expect(judgeStrike(click, beats, window, speakers).kind).toBe('own-click');
    expect(judgeStrike(click, beats, window, headphones).kind).toBe('hit');
  }
  // The same level farther off a click's moment than the detector keeps two
  // strikes apart is a (soft) strike of the player's.
  expect(
    judgeStrike({ time: 1.5 + roundTrip + 0.02, level: 0.07 }, beats, window, speakers).kind,
  ).toBe('hit');
});

describe('the round trip followed from the clicks heard back', () => {
  // Judges each strike as the listener does: with the followed round trip,
  // each click heard back moving it.
  function judgeAll(strikes: { time: number; level: number }[]) {
    const follower = new RoundTripFollower();
    return strikes.map((strike) => {
      const followed = follower.follow(speakers);
      const verdict = judgeStrike(strike, beats, window, followed);
      if (verdict.kind === 'own-click') follower.heard(verdict.late, speakers, followed);
      return verdict.kind === 'hit' ? Math.round(verdict.deviation * 1e4) / 10 : verdict.kind;
    });
  }
  const click = (t: number, moved: number) => ({ time: t + roundTrip + moved, level: 0.05 });
  const clap = (t: number, ms: number, moved: number) => ({
    time: t + roundTrip + moved + ms / 1000,
    level: 0.5,
  });

  test.each([
    // The capture's buffering grew by 9 ms after the calibration: the clicks
    // stay the metronome's, and the player's claps in the silent bar, which
    // came back through the same microphone, are scored as meant.
    { moved: 0.009, claps: [20, -15] },
    { moved: -0.006, claps: [20, -15] },
    { moved: 0, claps: [0, 5] },
  ])('moved by $moved s', ({ moved, claps }) => {
    const heard = judgeAll([
      ...[1, 1.5, 2, 2.5].map((t) => click(t, moved)),
      clap(3, claps[0]!, moved),
      clap(3.5, claps[1]!, moved),
    ]);
    expect(heard).toEqual([...Array(4).fill('own-click'), ...claps]);
  });

  test('one odd click among the latest few does not move it', () => {
    const heard = judgeAll([click(1, 0), click(1.5, 0.012), click(2, 0), clap(3, 20, 0)]);
    expect(heard).toEqual(['own-click', 'own-click', 'own-click', 20]);
  });
});

test('a strike farther than half the shortest interval from every beat is unmatched, not scored', () => {
  expect(window).toBe(0.25);
  // Counted against the slower ball alone (the one chosen), the gap
  // mid-way between its beats is wider than the window.
  const slow = beats.filter((b) => b.ball === 2);
  expect(judgeStrike({ time: 1.375 + roundTrip, level: 0.5 }, slow, window, speakers).kind).toBe(
    'unmatched',
  );
  expect(judgeStrike({ time: 1.55 + roundTrip, level: 0.5 }, slow, window, speakers).kind).toBe(
    'hit',
  );
  expect(judgeStrike({ time: 9, level: 0.5 }, beats, window, speakers).kind).toBe('unmatched');
  expect(judgeStrike({ time: 1, level: 0.5 }, [], window, headphones).kind).toBe('unmatched');
});

describe('calibration: the lag most clicks share', () => {
  const jitter = [0, 0.0004, -0.0006, 0.0002, -0.0003, 0.0007, 0, -0.0001];
  const sentEvery = (spacing: number) => jitter.map((_, i) => 0.5 + i * spacing);
  const cases = [
    { name: 'clicks far apart', spacing: 0.6, trip: 0.045, heardShare: 1, expected: 0.045 },
    // The round trip longer than the spacing: the nearest strike after a
    // click is its neighbour's return, the shared lag is still found.
    {
      name: 'clicks closer than the round trip',
      spacing: 0.2,
      trip: 0.31,
      heardShare: 1,
      expected: 0.31,
    },
    { name: 'a few clicks lost', spacing: 0.5, trip: 0.12, heardShare: 0.75, expected: 0.12 },
    {
      name: 'most clicks lost (headphones)',
      spacing: 0.5,
      trip: 0.12,
      heardShare: 0.25,
      expected: null,
    },
  ];
  test.each(cases)('$name', ({ spacing, trip, heardShare, expected }) => {
    const sent = sentEvery(spacing);
    const kept = Math.round(heardShare * sent.length);
    const heard = sent
      .slice(0, kept)
      .map((t, i) => ({ time: t + trip + jitter[i]!, level: 0.04 + i * 0.001 }));
    // A player's strikes in between, at lags of their own.
    heard.push({ time: 0.71, level: 0.5 }, { time: 1.93, level: 0.5 });
    heard.sort((a, b) => a.time - b.time);
    const found = calibrate(sent, heard);
    if (expected === null) {
      expect(found).toBeNull();
      return;
    }
    // 1 ms: well under what the player would feel in the deviations.
    expect(Math.abs(found!.roundTrip - expected)).toBeLessThan(0.001);
    expect(found!.heard).toBe(kept);
    expect(found!.clickLevel).toBeGreaterThan(0.039);
    expect(found!.clickLevel).toBeLessThan(0.05);
  });
  test('nothing sent or nothing heard gives no figure', () => {
    expect(calibrate([], [{ time: 1, level: 1 }])).toBeNull();
    expect(calibrate([1, 2, 3], [])).toBeNull();
  });
});
