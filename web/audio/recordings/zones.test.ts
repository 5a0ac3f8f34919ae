import { expect, test } from 'vitest';
import { nearestZone } from './zones';

const ROOTS = [92.5, 185, 370, 740, 1480];

test.each<[string, number, number]>([
  ['C2, half an octave below the lowest root, takes the lowest', 65.41, 0],
  ['far below every root, still the lowest', 20, 0],
  ['just above the midpoint of two roots (in log frequency), the upper', 262, 2],
  ['just below that midpoint, the lower', 261, 1],
  ['exactly between two roots, the lower, which rings longer', Math.sqrt(185 * 370), 1],
  ['a root itself', 740, 3],
  ['C7, above every root, takes the highest', 2093, 4],
])('%s', (_name, frequency, zone) => {
  expect(nearestZone(ROOTS, frequency)).toBe(zone);
});

test('only the usable zones are chosen from; none usable, or no frequency, gives -1', () => {
  expect(nearestZone(ROOTS, 370, (z) => z !== 2)).toBe(1);
  expect(nearestZone(ROOTS, 500, (z) => z === 0)).toBe(0);
  expect(nearestZone(ROOTS, 370, () => false)).toBe(-1);
  expect(nearestZone([], 370)).toBe(-1);
  expect(nearestZone(ROOTS, Number.NaN)).toBe(-1);
});
