import { expect, test } from 'vitest';
import { BeatLog, KEEP_SECONDS } from './beat-log';

test('the beats of the last seconds are kept, silent ones too, and the window follows the fastest ball', () => {
  const log = new BeatLog();
  for (let n = 0; n < 20; n++) log.record({ time: n * 0.5, ball: 1, sounding: n % 8 < 4 });
  for (let n = 0; n < 10; n++) log.record({ time: n * 0.75, ball: 2, sounding: true });
  const kept = log.recent();
  expect(Math.min(...kept.filter((b) => b.ball === 1).map((b) => b.time))).toBeGreaterThanOrEqual(
    9.5 - KEEP_SECONDS,
  );
  expect(kept.some((b) => !b.sounding)).toBe(true);
  expect(log.window()).toBe(0.25);
  expect(log.recent(new Set([2])).every((b) => b.ball === 2)).toBe(true);
  // Strikes matched to the slower ball alone are matched within its half beat.
  expect(log.window(new Set([2]))).toBe(0.375);
  // The fast ball stops: the slower one's interval is what counts.
  log.forgetBall(1);
  expect(log.window()).toBe(0.375);
  expect(log.recent().every((b) => b.ball === 2)).toBe(true);
  log.clear();
  expect(log.recent()).toEqual([]);
  expect(log.window()).toBe(0);
});
