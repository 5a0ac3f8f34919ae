import { describe, expect, test } from 'vitest';
import { matchedBalls } from './match-choice';
import { judgeStrike, matchWindow, type Beat, type Hearing } from './strike-match';
import type { MatchChoice } from '../storage';

// Three balls on the stage, numbered 1 to 3 in their order; their seqs
// are not their numbers (balls come and go).
const balls = [{ seq: 4 }, { seq: 9 }, { seq: 2 }];

describe('whose beats count', () => {
  test.each([
    ['every ball', 'every', 9, null],
    ['the lead', 'lead', 9, [9]],
    ['the lead while nothing sounds: none', 'lead', null, []],
    ['ball 1', 1, 9, [4]],
    ['ball 3', 3, 9, [2]],
    ['ball 5, which is not on the stage: none', 5, 9, []],
  ] as [string, MatchChoice, number | null, number[] | null][])('%s', (_, choice, lead, seqs) => {
    const found = matchedBalls(choice, balls, lead);
    expect(found === null ? null : [...found]).toEqual(seqs);
  });
});

// Ball 4 at 120 BPM and ball 9 at 80 (3:2) from 1 s, every beat sounding.
const beats: Beat[] = [
  ...Array.from({ length: 8 }, (_, n) => ({ time: 1 + n * 0.5, ball: 4, sounding: true })),
  ...Array.from({ length: 6 }, (_, n) => ({ time: 1 + n * 0.75, ball: 9, sounding: true })),
];
const roundTrip = 0.04;
const speakers: Hearing = { roundTrip, clickLevel: 0.05 };

describe('a strike scored against the chosen balls’ beats only', () => {
  test.each([
    // 10 ms after ball 9's beat at 1.75; ball 4's nearest is at 2, 240 ms
    // later, within its half beat. The window is the chosen balls' own.
    { name: 'every ball: the nearer beat, ball 9’s', matched: null, kind: 'hit', ball: 9, ms: 10 },
    { name: 'ball 9 alone: its own beat', matched: [9], kind: 'hit', ball: 9, ms: 10 },
    { name: 'ball 4 alone: its own nearest beat', matched: [4], kind: 'hit', ball: 4, ms: -240 },
    { name: 'no ball chosen on the stage: unmatched', matched: [], kind: 'unmatched' },
  ])('$name', ({ matched, kind, ball, ms }) => {
    const set = matched === null ? null : new Set(matched);
    const window = matchWindow(set?.has(4) === false ? [0.75] : [0.5, 0.75]);
    const verdict = judgeStrike(
      { time: 1.75 + roundTrip + 0.01, level: 0.5 },
      beats,
      window,
      speakers,
      set,
    );
    expect(verdict.kind).toBe(kind);
    if (verdict.kind === 'hit') {
      expect(verdict.beat.ball).toBe(ball);
      expect(verdict.deviation * 1000).toBeCloseTo(ms!, 6);
    }
  });

  test('the click of a ball not chosen, heard back, is still the metronome’s own', () => {
    const verdict = judgeStrike(
      { time: 1.75 + roundTrip, level: 0.05 },
      beats,
      0.25,
      speakers,
      new Set([4]),
    );
    expect(verdict.kind).toBe('own-click');
  });
});
