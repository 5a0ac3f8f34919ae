import { describe, expect, test } from 'vitest';
import {
  LIMIT_CEILING,
  LIMIT_KNEE,
  LIMIT_POINTS,
  LIMIT_RANGE,
  limitSample,
  limiterCurve,
} from './limiter';

describe('the limiter', () => {
  test.each([0, 0.1, -0.35, 0.69, 0.8, -LIMIT_KNEE, LIMIT_KNEE])(
    'passes %d unchanged: a ball alone keeps its level',
    (x) => expect(limitSample(x)).toBe(x),
  );

  test.each([0.91, 1, 1.74, 5, 16, 1e6])(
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
