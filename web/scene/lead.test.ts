import { describe, expect, test } from 'vitest';
import { leadBall, nextBeatIndex } from './lead';

const ball = (seq: number, sounding: boolean, startOrder: number) => ({
  seq,
  sounding,
  startOrder,
});

describe('the lead ball', () => {
  const balls = [ball(1, true, 5), ball(2, false, 1), ball(3, true, 2), ball(4, true, 9)];
  test.each([
    ['the selected ball when it sounds', 4, 4],
    ['the first started sounding ball when the selected one rests', 2, 3],
    ['the first started sounding ball with none selected', null, 3],
    ['the first started with a selection that has gone', 99, 3],
  ] as const)('%s', (_, selected, lead) => {
    expect(leadBall(balls, selected)?.seq).toBe(lead);
  });

  test('none while no ball sounds', () => {
    expect(leadBall([ball(1, false, 1)], 1)).toBeNull();
  });

  test.each([
    [2.3, 3],
    [3, 3],
    [3 - 1e-12, 3], // a rounding hair before a beat is that beat
    [-0.4, 0],
    [Number.NaN, 0],
  ])('the next beat at phase %d is beat %d', (phase, k) => {
    expect(nextBeatIndex(phase)).toBe(k);
  });
});
