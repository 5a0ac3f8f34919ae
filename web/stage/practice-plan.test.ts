import { describe, expect, test } from 'vitest';
import {
  barIndex,
  formatRemaining,
  isSilentBar,
  smoothSlope,
  stepCount,
  stepTempoAtBar,
  timerRemaining,
  togglePractice,
  TRAINER_DEFAULTS,
  type TrainerSettings,
} from './practice-plan';

const trainer = (over: Partial<TrainerSettings>): TrainerSettings => ({
  ...TRAINER_DEFAULTS,
  on: true,
  ...over,
});

describe('the step trainer, bar by bar', () => {
  test.each([
    ['rising every bar', { from: 100, to: 120, step: 5, bars: 1 }, [100, 105, 110, 115, 120, 120]],
    ['a last step cut at the target', { from: 80, to: 90, step: 4, bars: 1 }, [80, 84, 88, 90, 90]],
    ['falling', { from: 120, to: 100, step: 7.5, bars: 1 }, [120, 112.5, 105, 100, 100]],
    ['every second bar', { from: 60, to: 64, step: 2, bars: 2 }, [60, 60, 62, 62, 64, 64, 64]],
    ['already at the target', { from: 90, to: 90, step: 4, bars: 1 }, [90, 90, 90]],
  ])('%s', (_, over, tempos) => {
    const t = trainer(over);
    expect(tempos.map((_, bar) => stepTempoAtBar(t, bar))).toEqual(tempos);
  });

  test.each([
    [{ from: 100, to: 120, step: 5 }, 4],
    [{ from: 80, to: 90, step: 4 }, 3],
    [{ from: 120, to: 100, step: 7.5 }, 3],
    [{ from: 90, to: 90, step: 4 }, 0],
  ])('%j reaches its target in %d steps', (over, steps) => {
    expect(stepCount(trainer(over))).toBe(steps);
  });

  test.each([
    // One step's worth over one step's span of lead beats.
    [{ from: 80, to: 120, step: 4, bars: 4 }, 4, 0.25],
    [{ from: 120, to: 80, step: 4, bars: 4 }, 4, -0.25],
    [{ from: 100, to: 120, step: 5, bars: 1 }, 3, 5 / 3],
    [{ from: 100, to: 100, step: 5, bars: 1 }, 4, 0],
  ])('smooth %j over bars of %d beats climbs %d BPM a lead beat', (over, measure, slope) => {
    expect(smoothSlope(trainer(over), measure)).toBeCloseTo(slope, 12);
  });
});

describe('bars and silent bars', () => {
  test.each([
    // lead phase, bar-1 phase, measure, bar
    [0, 0, 4, 0],
    [3.999, 0, 4, 0],
    [4 - 1e-9, 0, 4, 1], // a beat computed a hair early still opens its bar
    [4, 0, 4, 1],
    [17.5, 6, 4, 2], // practice switched on at the lead's beat 6
    [5.9, 6, 4, -1], // before bar 1
    [9, 0, 3, 3],
  ])('phase %d from %d in bars of %d is bar index %d', (phase, origin, measure, bar) => {
    expect(barIndex(phase, origin, measure)).toBe(bar);
  });

  test('play 2, rest 1: every third bar is silent; bars before bar 1 sound', () => {
    const s = { on: true, play: 2, rest: 1 };
    const silent = [-2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8].filter((bar) => isSilentBar(s, bar));
    expect(silent).toEqual([2, 5, 8]);
    expect(isSilentBar({ ...s, on: false }, 2)).toBe(false);
  });

  test('play 3, rest 2 at a measure of 3: which lead beats fall silent', () => {
    const s = { on: true, play: 3, rest: 2 };
    const beats = Array.from({ length: 30 }, (_, k) => k + 2); // bar 1 at beat 2
    const silent = beats.filter((k) => isSilentBar(s, barIndex(k, 2, 3)));
    expect(silent).toEqual([11, 12, 13, 14, 15, 16, 26, 27, 28, 29, 30, 31]);
  });
});

describe('the timer', () => {
  test.each([
    [0, 100, null],
    [5, 0, 300],
    [5, 299.5, 0.5],
    [5, 400, 0],
  ])('%d minutes after %d s of sound leaves %s s', (minutes, sounded, left) => {
    expect(timerRemaining(minutes, sounded)).toBe(left);
  });

  test.each([
    [300, '5:00'],
    [299.2, '5:00'],
    [59.01, '1:00'],
    [9, '0:09'],
    [0, '0:00'],
    [3725, '1:02:05'],
  ])('%d s left reads %s', (seconds, shown) => {
    expect(formatRemaining(seconds)).toBe(shown);
  });
});

describe('the practice key', () => {
  const off = { trainer: false, silence: false };
  test('switches off what was on and brings it back', () => {
    const first = togglePractice({ trainer: false, silence: true }, null);
    expect(first.now).toEqual(off);
    expect(togglePractice(first.now, first.remembered).now).toEqual({
      trainer: false,
      silence: true,
    });
  });
  test('with nothing ever on, it starts the trainer', () => {
    expect(togglePractice(off, null).now).toEqual({ trainer: true, silence: false });
  });
});
