import { describe, expect, test } from 'vitest';
import { freeSpaceCentre, neighbour } from './selection';

// Listed in creation order; by position: seq 3 (x 100), 1 (400), 2 (700).
const RAIL = [
  { seq: 1, x: 400 },
  { seq: 2, x: 700 },
  { seq: 3, x: 100 },
];

describe('Left and Right go by position', () => {
  test.each([
    [1, 1, 2],
    [1, -1, 3],
    [2, 1, 3], // round from the right end to the left one
    [3, -1, 2],
    [null, 1, 3], // none selected: Right starts at the leftmost
    [null, -1, 2], // and Left at the rightmost
    [9, 1, 3], // a selected ball that is gone counts as none
  ] as const)('from %s by %d: ball %d', (selected, step, expected) => {
    expect(neighbour(RAIL, selected, step)).toBe(expected);
  });

  test('balls on one pivot position go in creation order; no ball gives none', () => {
    const stacked = [
      { seq: 5, x: 300 },
      { seq: 4, x: 300 },
    ];
    expect(neighbour(stacked, 4, 1)).toBe(5);
    expect(neighbour([], null, 1)).toBeNull();
  });
});

describe('a ball added by key goes to the middle of the widest free space', () => {
  test.each([
    ['an empty rail: its middle', [], 640],
    ['one ball in the middle: the left half, the first of two', [640], 320],
    ['two balls: between them', [960, 320], 640],
    ['one ball near the right: the space left of it', [1200], 600],
    ['a crowded left end: right of the crowd', [20, 60, 100], 690],
    // A full rail: every space as wide, the first one at the left end, but
    // a pivot never nearer the end than a radius.
    [
      'a full rail: a radius in from the left end',
      Array.from({ length: 25 }, (_, i) => 50 + 50 * i),
      36,
    ],
  ])('%s', (_, pivots, x) => {
    expect(freeSpaceCentre(pivots, 1280, 36)).toBe(x);
  });
});
