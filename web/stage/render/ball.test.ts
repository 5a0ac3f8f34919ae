import { expect, test } from 'vitest';
import { redLevel } from './ball';

test.each([
  // tear, deleting, red level
  [0, false, 0],
  [0.5, false, 0.5],
  [0, true, 0.7],
  [0.2, true, 0.7],
  [0.9, true, 0.9],
  [1, false, 1],
])('tear %d, deleting %s: red level %d', (tear, deleting, level) => {
  expect(redLevel(tear, deleting)).toBe(level);
});
