import { describe, expect, test } from 'vitest';
import {
  glassPlan,
  playbackRate,
  ringTimes,
  samplePlan,
  strikeGain,
  synthPlan,
} from './voice-plans';

describe('synthesised voice', () => {
  test('a plain Organ A4: six partials with their plain peaks, 10 ms rise, 0.042 strike at 3000 Hz', () => {
    const plan = synthPlan(5, 440, false, 1);
    expect(plan.partials.map((p) => p.frequency)).toEqual([440, 880, 1320, 1760, 2640, 3520]);
    expect(plan.partials.map((p) => p.peak)).toEqual(
      [0.204, 0.136, 0.0952, 0.068, 0.0408, 0.0272].map((v) => expect.closeTo(v, 9)),
    );
    expect(plan.partials.map((p) => p.attack)).toEqual([0.01, 0.01, 0.01, 0.01, 0.01, 0.01]);
    expect(strikeGain(plan.strike.loud, plan.strike.level)).toBeCloseTo(0.042, 9);
    expect(plan.strike.cutoff).toBe(3000);
  });

  test('rows without an attack rise over 3 ms', () => {
    expect(synthPlan(1, 440, true, 1).partials.every((p) => p.attack === 0.003)).toBe(true);
  });

  test('the chord level scales partials and strike alike', () => {
    const single = synthPlan(11, 99, true, 1);
    const chord = synthPlan(11, 99, true, 0.5);
    chord.partials.forEach((p, i) =>
      expect(p.peak).toBeCloseTo(single.partials[i]!.peak * 0.5, 12),
    );
    expect(chord.strike.level).toBeCloseTo(single.strike.level * 0.5, 12);
  });

  test.each([
    ['fade ends at the decay', 0.5, 0.01, { peakAt: 0.01, quietAt: 0.5, stopAt: 0.55 }],
    [
      'fade never shorter than the rise plus 50 ms',
      0.05,
      0.02,
      { peakAt: 0.02, quietAt: 0.07, stopAt: 0.1 },
    ],
  ])('ring times: %s', (_name, decay, attack, times) => {
    const got = ringTimes(decay, attack);
    expect(got.peakAt).toBeCloseTo(times.peakAt, 12);
    expect(got.quietAt).toBeCloseTo(times.quietAt, 12);
    expect(got.stopAt).toBeCloseTo(times.stopAt, 12);
  });
});

describe('loud against plain levels', () => {
  test.each([
    [
      'synthesised partial (Organ fundamental)',
      (loud: boolean) => synthPlan(5, 440, loud, 1).partials[0]!.peak,
      0.3,
      0.204,
    ],
    [
      'synthesised strike (Organ)',
      (loud: boolean) => strikeGain(loud, synthPlan(5, 440, loud, 1).strike.level),
      0.06,
      0.042,
    ],
    [
      'glass fundamental',
      (loud: boolean) => glassPlan(440, loud, 1, 1).partials[0]!.peak,
      0.5,
      0.32,
    ],
    ['sample', (loud: boolean) => samplePlan(440, 440, loud, 1, 1, 3).peak, 0.95, 0.6],
    [
      'extra strike of a low sample',
      (loud: boolean) => {
        const s = samplePlan(1046.5, 65.41, loud, 1, 1, 3).strike!;
        return strikeGain(s.loud, s.level);
      },
      0.22,
      0.098,
    ],
  ])('%s', (_name, level, loud, plain) => {
    expect(level(true)).toBeCloseTo(loud, 9);
    expect(level(false)).toBeCloseTo(plain, 9);
  });
});

describe('glass voice', () => {
  test.each([
    ['10 BPM', 7, 2.2],
    ['60 BPM', 2.2, 2.2],
    ['40 BPM', 1.5 * 2.2, 2.2],
    ['100 BPM', 1.32, 1.32],
    ['300 BPM', 0.44, 0.6],
  ])('rings for its clamped decay at %s', (_name, decay, length) => {
    expect(glassPlan(440, false, decay, 1).length).toBeCloseTo(length, 12);
  });

  test('two fundamentals 0.4 % apart beat at 1.76 Hz at A4, over two faint overtones', () => {
    const { partials } = glassPlan(440, true, 1, 1);
    expect(partials[1]!.frequency - partials[0]!.frequency).toBeCloseTo(1.76, 9);
    expect(partials.map((p) => p.frequency / 440)).toEqual(
      [1, 1.004, 2, 2.76].map((r) => expect.closeTo(r, 12)),
    );
    expect(partials.map((p) => p.peak)).toEqual(
      [0.5, 0.3, 0.06, 0.025].map((v) => expect.closeTo(v, 12)),
    );
  });
});

describe('sample voice', () => {
  test.each([
    ['Gong just above 178.2 Hz is capped', 178.3, 99, 1.8],
    ['Gong at A5', 880, 99, 1.8],
    ['Wood just above 941.85 Hz is capped', 942, 523.25, 1.8],
    ['Wood at its root', 523.25, 523.25, 1],
    ['Bell at C2', 65.41, 1046.5, 0.0625],
    ['far below any root', 20, 1046.5, 0.06],
  ])('playback rate: %s', (_name, frequency, root, rate) => {
    expect(playbackRate(frequency, root)).toBeCloseTo(rate, 4);
  });

  test.each([
    ['an octave and more below the root adds the strike', 65.41, true],
    ['just above half the root', 1046.5 * 0.51, false],
    ['exactly an octave below', 1046.5 / 2, false],
  ])('low-note strike: %s', (_name, frequency, struck) => {
    const strike = samplePlan(1046.5, frequency, true, 1, 1, 3).strike;
    expect(strike !== null).toBe(struck);
    if (strike) expect(strike.cutoff).toBe(1400);
  });

  test.each([
    // decay, recording seconds, rate (frequency / root), hold, stop
    ['60 BPM, long recording', 2.2, 4.25, 1, 0.55, 2.25],
    ['300 BPM', 0.44, 4.25, 1, 0.11, 0.49],
    ['shortest decay holds 10 ms at least', 0.02, 4.25, 1, 0.01, 0.07],
    ['Cowbell ends by itself', 2.2, 0.081, 1, 0.55, 0.081],
    ['Cowbell an octave down lasts twice as long', 2.2, 0.081, 0.5, 0.55, 0.162],
  ])('envelope: %s', (_name, decay, seconds, rate, hold, stop) => {
    const plan = samplePlan(100, 100 * rate, false, decay, 1, seconds);
    expect(plan.holdUntil).toBeCloseTo(hold, 12);
    expect(plan.quietAt).toBe(decay);
    expect(plan.stopAt).toBeCloseTo(stop, 12);
  });
});
