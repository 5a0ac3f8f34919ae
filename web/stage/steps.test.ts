import { describe, expect, test } from 'vitest';
import { stepTempo, stepTone } from './steps';

describe('a key steps the tempo', () => {
  // [from, direction, big, musical, to]
  test.each([
    // Free tempo: by 1 or 10 within 1..300; a stored fraction goes to the
    // next whole number on that side, then on in whole steps.
    [61, 1, false, false, 62],
    [61.3, 1, false, false, 62],
    [61.3, -1, false, false, 61],
    [61.3, 1, true, false, 71],
    [61.3, -1, true, false, 52],
    [61.9, -1, false, false, 61],
    [300, 1, false, false, 300],
    [295, 1, true, false, 300],
    [1.5, -1, false, false, 1],
    [5, -1, true, false, 1],
    // Musical: the classic scale's neighbours, also from between entries.
    [60, 1, false, true, 63],
    [60, -1, false, true, 58],
    [61.3, 1, false, true, 63],
    [61.3, -1, false, true, 60],
    [30, 1, false, true, 40],
    [250, -1, false, true, 208],
    // At the scale's ends it stays.
    [208, 1, false, true, 208],
    [40, -1, false, true, 40],
    // Musical with Shift: the classic tempo nearest 10 away, at least one step.
    [60, 1, true, true, 69],
    [120, 1, true, true, 132],
    [120, -1, true, true, 108], // 110 lies halfway: the lower wins
    [40, 1, true, true, 50],
    [204, 1, true, true, 208],
    [250, -1, true, true, 208],
    [30, 1, true, true, 40],
  ] as const)('%d by %d (big %s, musical %s) gives %d', (from, direction, big, musical, to) => {
    expect(stepTempo(from, direction, big, musical)).toBeCloseTo(to, 9);
  });
});

describe('a key steps the tone', () => {
  test.each([
    [10, 1, 11],
    [10, -1, 9],
    [25, 1, 25],
    [0, -1, 0],
  ] as const)('%d by %d gives %d', (from, direction, to) => {
    expect(stepTone(from, direction)).toBe(to);
  });
});
