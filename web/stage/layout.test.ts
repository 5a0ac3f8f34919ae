import { describe, expect, test } from 'vitest';
import { clampLength, initialBallRadius, makeLayout } from './layout';

describe('stage layout', () => {
  test.each([
    // width, height, radius, pivotY, initialLength, minLength, maxLength, deleteMargin, stopDistance
    [1280, 720, 36, -21.6, 158.4, 144, 540, 100.8, 115.2],
    [300, 500, 20, -15, 110, 80, 375, 70, 80],
  ])('%i x %i', (w, h, radius, pivotY, initial, min, max, margin, stop) => {
    expect(initialBallRadius(w, h)).toBeCloseTo(radius, 10);
    const layout = makeLayout(w, h, initialBallRadius(w, h));
    expect(layout).toMatchObject({ width: w, height: h, ballRadius: radius });
    expect(layout.pivotY).toBeCloseTo(pivotY, 10);
    expect(layout.initialLength).toBeCloseTo(initial, 10);
    expect(layout.minLength).toBeCloseTo(min, 10);
    expect(layout.maxLength).toBeCloseTo(max, 10);
    expect(layout.deleteMargin).toBeCloseTo(margin, 10);
    expect(layout.stopDistance).toBeCloseTo(stop, 10);
  });

  test('a resize keeps the ball radius of the start', () => {
    const layout = makeLayout(1920, 1080, initialBallRadius(1280, 720));
    expect(layout.ballRadius).toBe(36);
    expect(layout.minLength).toBeCloseTo(144, 10);
    expect(layout.maxLength).toBeCloseTo(810, 10);
  });

  test('a stage too short for its balls keeps the thread bounds ordered', () => {
    // 360 x 100: 4 radii (80) exceed 0.75 x height (75).
    const layout = makeLayout(360, 100, initialBallRadius(360, 100));
    expect(layout.maxLength).toBe(75);
    expect(layout.minLength).toBe(75);
    expect(clampLength(layout, 10)).toBe(75);
    expect(clampLength(layout, 500)).toBe(75);
  });
});
