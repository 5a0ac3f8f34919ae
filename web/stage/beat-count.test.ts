import { beforeAll, expect, test } from 'vitest';
import { loadCoreForTests } from '../../tests/support/stage-fixture';
import { WasmSchedule } from '../core';
import { beatInBar } from './beat-count';

beforeAll(loadCoreForTests);

test.each([
  // time, count: beats every 0.5 s from 10, three to the bar
  [9.99, null],
  [10, 1],
  [10.49, 1],
  [10.5, 2],
  [11.2, 3],
  [11.5, 1],
  [13, 1],
  [13.01, 1],
  [12.999, 3],
])('at %d s the lead of a bar of three shows %s', (t, count) => {
  const s = new WasmSchedule(120, 10, 3);
  expect(beatInBar(s, t, 3)).toBe(count);
  s.free();
});

test('the count follows the tempo the schedule plays, not a fixed beat length', () => {
  const s = new WasmSchedule(120, 10, 4);
  // From beat 4 (12 s) at 60 BPM: beat 5 at 13 s, beat 6 at 14 s.
  s.change_at(11.9, 60);
  expect([12.5, 13.5, 14.2, 15.2].map((t) => beatInBar(s, t, 4))).toEqual([1, 2, 3, 4]);
  s.free();
});
