import { beforeAll, describe, expect, test } from 'vitest';
import {
  defaultSettings,
  loadCoreForTests,
  makeStage,
  place,
} from '../../tests/support/stage-fixture';
import { MUTE_DEFAULTS, type MuteSettings } from '../storage';
import { chanceAt, RandomSilence, unitIndex } from './random-silence';

beforeAll(loadCoreForTests);

const mute = (change: Partial<MuteSettings>): MuteSettings => ({
  ...MUTE_DEFAULTS,
  on: true,
  ...change,
});

describe('the chance', () => {
  test.each([
    ['constant without minutes', { chance: 30, to: 90, minutes: 0 }, 600, 30],
    ['at the start of a ramp', { chance: 10, to: 50, minutes: 10 }, 0, 10],
    ['halfway up', { chance: 10, to: 50, minutes: 10 }, 300, 30],
    ['halfway down', { chance: 80, to: 20, minutes: 2 }, 60, 50],
    ['held at its end', { chance: 10, to: 50, minutes: 10 }, 3600, 50],
  ])('%s', (_, m, sounded, expected) => {
    expect(chanceAt(mute(m), sounded)).toBeCloseTo(expected, 9);
  });
});

describe('bars and beats of a beat clock', () => {
  test.each([
    // A beat computed a hair before its bar line still opens that bar.
    [7.9999999, 'bar', 4, 2],
    [8.5, 'bar', 4, 2],
    [11.99, 'bar', 4, 2],
    [2.9999999, 'beat', 4, 3],
    [3.5, 'beat', 4, 3],
    [6, 'bar', 3, 2],
  ] as const)('phase %d in %ss of %d is %d', (phase, unit, measure, expected) => {
    expect(unitIndex(phase, unit, measure)).toBe(expected);
  });
});

// A stage at 120 BPM in 4/4 (beats every 0.5 s from 100.06), driven by hand,
// with a source that hands out the given draws in turn.
function muted(draws: number[], m: Partial<MuteSettings>, bpms = [120]) {
  const t = makeStage(1280, 720, { ...defaultSettings(), musical: true, measure: 4 });
  let next = 0;
  const asked: number[] = [];
  const silence = new RandomSilence(t.scene, t.playback, {
    measure: () => 4,
    random: () => {
      asked.push(t.audio.time);
      return draws[next++ % draws.length]!;
    },
  });
  silence.set(mute(m));
  const balls = bpms.map((bpm, i) => {
    const ball = place(t, 300 + 300 * i, 300);
    t.scene.edit(ball, { bpm });
    return ball;
  });
  t.playback.startAll(balls);
  return { ...t, silence, balls, asked };
}

describe('draws', () => {
  test('a whole bar follows its one draw, and a beat clock of its own draws apart', () => {
    const t = muted([0.1, 0.9], { chance: 50, unit: 'bar' });
    const s = t.balls[0]!.play.schedule!;
    const silentBeats = Array.from({ length: 16 }, (_, k) => t.silence.silentAt(s.beat_time(k), s));
    // Bars of four: silent (0.1 < 0.5), sounding, silent, sounding.
    expect(silentBeats).toEqual(
      [0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3].map((b) => b % 2 === 0),
    );
    expect(t.asked).toHaveLength(4);
  });

  test('beats: every beat draws for itself', () => {
    const t = muted([0.1, 0.9, 0.9], { chance: 50, unit: 'beat' });
    const s = t.balls[0]!.play.schedule!;
    const silentBeats = Array.from({ length: 6 }, (_, k) => t.silence.silentAt(s.beat_time(k), s));
    expect(silentBeats).toEqual([true, false, false, true, false, false]);
  });

  test('the whole scene falls silent on the lead’s bars; with `each` every ball on its own', () => {
    // The lead at 120 and a ball at 90: bar 0 of the lead spans 2 s.
    const together = muted([0.1, 0.9], { chance: 50 }, [120, 90]);
    const lead = together.scene.lead()!.play.schedule!;
    expect(together.scene.lead()!.music.bpm).toBe(120);
    const other = together.balls[1]!.play.schedule!;
    // The other's beats at 0.06 + k·2/3 s: three in the lead's bar 0.
    const inBar0 = [0, 1, 2].map((k) => together.silence.silentAt(other.beat_time(k), other));
    expect(inBar0).toEqual([true, true, true]);
    expect(together.silence.silentAt(other.beat_time(3), other)).toBe(false);
    expect(together.silence.silentAt(lead.beat_time(4), lead!)).toBe(false);
    expect(together.asked).toHaveLength(2);

    const apart = muted([0.1, 0.9], { chance: 50, each: true }, [120, 90]);
    const [a, b] = apart.balls.map((x) => x.play.schedule!);
    expect(apart.silence.silentAt(a!.beat_time(0), a!)).toBe(true);
    expect(apart.silence.silentAt(b!.beat_time(0), b!)).toBe(false);
    // Each ball's second bar is its own next draw.
    expect(apart.silence.silentAt(a!.beat_time(4), a!)).toBe(true);
    expect(apart.silence.silentAt(b!.beat_time(4), b!)).toBe(false);
  });

  test('off, or at 0 %, nothing is silent and nothing is drawn in vain; at 100 % everything is', () => {
    const off = muted([0], { on: false, chance: 100 });
    const s = off.balls[0]!.play.schedule!;
    expect(off.silence.silentAt(s.beat_time(0), s)).toBe(false);
    expect(off.asked).toHaveLength(0);
    for (const [chance, silent] of [
      [0, false],
      [100, true],
    ] as const) {
      // The extremes of the source: 0 and the largest draw below 1.
      const t = muted([0, 1 - 2 ** -32], { chance });
      const sch = t.balls[0]!.play.schedule!;
      for (let k = 0; k < 8; k += 4) expect(t.silence.silentAt(sch.beat_time(k), sch)).toBe(silent);
    }
  });

  test('the ramp counts only minutes of sound: a pause holds it', () => {
    const t = muted([0.5], { chance: 0, to: 100, minutes: 1 });
    expect(t.silence.soundedAt(130)).toBeCloseTo(30, 6);
    t.audio.time = 110;
    t.playback.pause();
    t.audio.time = 500;
    t.playback.resume();
    // 10 s before the pause, 20 s after it.
    expect(t.silence.soundedAt(520)).toBeCloseTo(30, 6);
    // A new ramp starts from nothing.
    t.silence.set({ to: 80 });
    expect(t.silence.soundedAt(520)).toBeCloseTo(20, 6);
  });

  test('hide dims a ball in a drawn silent bar only, and only with hide on', () => {
    const t = muted([0.1, 0.9], { chance: 50, hide: true });
    const ball = t.balls[0]!;
    const s = ball.play.schedule!;
    for (let k = 0; k < 8; k++) t.silence.silentAt(s.beat_time(k), s);
    expect(t.silence.dimmedAt(ball, s.beat_time(1) + 0.1)).toBe(true);
    expect(t.silence.dimmedAt(ball, s.beat_time(5) + 0.1)).toBe(false);
    // Not yet drawn: not dim.
    expect(t.silence.dimmedAt(ball, s.beat_time(9))).toBe(false);
    t.silence.set({ hide: false });
    expect(t.silence.dimmedAt(ball, s.beat_time(1) + 0.1)).toBe(false);
  });
});
