import { describe, expect, test } from 'vitest';
import { fft } from '../../tests/support/fft.mjs';
import {
  CATCH_KNEE,
  GainRider,
  LIMIT_CEILING,
  LIMIT_KNEE,
  LIMIT_POINTS,
  LIMIT_RANGE,
  RIDE_CEILING,
  limitSample,
  limiterCurve,
} from './limiter';

describe('the limiter', () => {
  test.each([0, 0.1, -0.35, 0.69, -LIMIT_KNEE, LIMIT_KNEE])(
    'passes %d unchanged: a ball alone keeps its level',
    (x) => expect(limitSample(x)).toBe(x),
  );

  test.each([0.71, 1, 1.74, 5, 16, 1e6])(
    'holds %d and its negative below the ceiling, and never lifts a level',
    (x) => {
      const y = limitSample(x);
      expect(y).toBeLessThan(LIMIT_CEILING);
      expect(y).toBeGreaterThan(LIMIT_KNEE);
      expect(y).toBeLessThanOrEqual(x);
      expect(limitSample(-x)).toBe(-y);
    },
  );

  test('bends without a corner at the knee and keeps louder louder', () => {
    const h = 1e-6;
    const slope = (limitSample(LIMIT_KNEE + h) - limitSample(LIMIT_KNEE)) / h;
    expect(slope).toBeCloseTo(1, 4);
    let previous = limitSample(LIMIT_KNEE);
    for (let x = LIMIT_KNEE + 0.01; x < 8; x += 0.01) {
      const y = limitSample(x);
      expect(y).toBeGreaterThan(previous);
      previous = y;
    }
  });

  test('a sample that is not a number comes out as silence, not as noise', () => {
    expect(limitSample(NaN)).toBe(0);
  });
});

describe('its wave-shaping curve', () => {
  const curve = limiterCurve();
  // Where the shaper reads a level x: the curve's input is x / range.
  const at = (x: number) => {
    const v = ((x / LIMIT_RANGE + 1) * (LIMIT_POINTS - 1)) / 2;
    const k = Math.floor(v);
    return x + curve[k]! + (v - k) * (curve[k + 1]! - curve[k]!);
  };

  test('takes nothing off below the knee, and holds its ends below the ceiling', () => {
    const half = (LIMIT_POINTS - 1) / 2;
    const kneeSteps = Math.floor((LIMIT_KNEE / LIMIT_RANGE) * half);
    for (let i = half - kneeSteps; i <= half + kneeSteps; i++) expect(curve[i]).toBe(0);
    expect(curve[half + kneeSteps + 1]).toBeLessThan(0);
    expect(LIMIT_RANGE + curve[LIMIT_POINTS - 1]!).toBeLessThan(LIMIT_CEILING);
    expect(-LIMIT_RANGE + curve[0]!).toBeGreaterThan(-LIMIT_CEILING);
  });

  test.each([0.0001, 0.25, -0.5, 0.687, 0.75, 1.2, -3.3, 7.9])(
    'added to the sound and read between its points, it gives the limiter at %d',
    (x) => expect(Math.abs(at(x) - limitSample(x))).toBeLessThan(2e-6),
  );
});

describe('the riding limiter', () => {
  const RATE = 48000;
  // Two tones a fourth apart at one level each, their sum's crests at `peak`
  // or a little under, for `seconds`, then silence for as long.
  function twoTones(peak: number, seconds: number): Float32Array {
    const x = new Float32Array(2 * seconds * RATE);
    for (let i = 0; i < seconds * RATE; i++) {
      const t = i / RATE;
      x[i] = (peak / 2) * (Math.sin(2 * Math.PI * 440 * t) + Math.sin(2 * Math.PI * 329.63 * t));
    }
    return x;
  }
  function ride(x: Float32Array, block = 128): Float32Array {
    const rider = new GainRider(RATE);
    const y = new Float32Array(x.length);
    for (let i = 0; i < x.length; i += block) {
      rider.process([x.subarray(i, i + block)], [y.subarray(i, i + block)]);
    }
    return y;
  }

  test('passes a ball alone bit for bit: every level up to the knee', () => {
    const x = twoTones(LIMIT_KNEE, 1);
    expect(ride(x)).toEqual(x);
  });

  test.each([1.06, 3, 16, 1e6])(
    'holds two tones whose crests reach %d below the ceiling, also at their first crest',
    (peak) => {
      const y = ride(twoTones(peak, 1));
      let loudest = 0;
      for (const v of y) loudest = Math.max(loudest, Math.abs(v));
      expect(loudest).toBeLessThan(LIMIT_CEILING);
    },
  );

  // The share of a second's energy above 8 kHz, in dB, from 0.5 s on.
  function highs(data: Float32Array): number {
    const N = 8192;
    const re = new Float64Array(N);
    const im = new Float64Array(N);
    for (let i = 0; i < N; i++) {
      re[i] = data[RATE / 2 + i]! * (0.5 - 0.5 * Math.cos((2 * Math.PI * i) / (N - 1)));
    }
    fft(re, im);
    let high = 0;
    let all = 0;
    for (let k = 1; k < N / 2; k++) {
      const p = re[k]! ** 2 + im[k]! ** 2;
      all += p;
      if ((k * RATE) / N > 8000) high += p;
    }
    return 10 * Math.log10(high / all);
  }

  test('turns two overlapping loud strikes down whole, adding no highs, where the bend ticks', () => {
    // Two accented bells together reach 1.06 at the output.
    const x = twoTones(1.06, 1);
    const y = ride(x);
    // The bend, crest by crest, puts some 66 dB under the tones above
    // 8 kHz: the ticks heard at -58 to -70 dBFS. The ride keeps them more
    // than 90 dB under, far below the bells' own highs.
    expect(highs(x.map(limitSample))).toBeGreaterThan(-70);
    expect(highs(y)).toBeLessThan(-90);
    // Once settled, nothing reaches the catching bend, and the sum stays
    // under the ride's own ceiling.
    let loudest = 0;
    for (let i = 0.01 * RATE; i < RATE; i++) loudest = Math.max(loudest, Math.abs(y[i]!));
    expect(loudest).toBeLessThanOrEqual(CATCH_KNEE);
    expect(loudest).toBeGreaterThan(LIMIT_KNEE);
    expect(loudest).toBeLessThan(RIDE_CEILING);
  });

  test('gives the gain back whole once the loud part is over', () => {
    const x = twoTones(1.06, 1);
    // A quiet tone after the loud pair, from 1.5 s on.
    for (let i = 1.5 * RATE; i < x.length; i++)
      x[i] = 0.5 * Math.sin((2 * Math.PI * 440 * i) / RATE);
    const y = ride(x);
    expect(y.subarray(1.9 * RATE)).toEqual(x.subarray(1.9 * RATE));
  });

  test('a sample that is not a number comes out as silence and leaves the gain as it was', () => {
    const x = new Float32Array([0.5, NaN, 0.5]);
    expect([...ride(x)]).toEqual([0.5, 0, 0.5]);
  });
});
