import { describe, expect, test } from 'vitest';
import { evenPositions, spreadPivots } from './spacing';

describe('pivot spacing', () => {
  test.each([
    ['two balls on one spot part symmetrically', [300, 300], 20, 1000, [280, 320]],
    ['a ball past the left edge comes onto the rail', [5], 20, 1000, [20]],
    ['a ball past the right edge too', [995], 20, 1000, [980]],
    ['balls already apart stay', [100, 140, 500], 20, 1000, [100, 140, 500]],
    ['a crowd at the left wall is pushed right', [20, 20, 20], 20, 1000, [20, 60, 100]],
  ])('%s', (_, input, radius, width, expected) => {
    const out = spreadPivots(input, radius, width);
    out.forEach((x, i) => expect(x).toBeCloseTo(expected[i]!, 6));
  });

  test('a stage too narrow for all balls keeps every pivot on the rail', () => {
    const out = spreadPivots([50, 60, 70, 80, 90, 100], 20, 120);
    for (const x of out) {
      expect(x).toBeGreaterThanOrEqual(20);
      expect(x).toBeLessThanOrEqual(100);
    }
  });

  test('twelve balls dropped on one spot fan out evenly around it', () => {
    // Sixty passes bring a pile of twelve to within a few percent of two radii.
    const out = spreadPivots(Array(12).fill(640), 36, 1280);
    for (let i = 1; i < out.length; i++) expect(out[i]! - out[i - 1]!).toBeGreaterThan(0.97 * 72);
    expect(Math.abs((out[0]! + out[11]!) / 2 - 640)).toBeLessThan(2);
  });

  test('a resize spreads n balls evenly', () => {
    expect(evenPositions(3, 1000)).toEqual([250, 500, 750]);
    expect(evenPositions(1, 800)).toEqual([400]);
    expect(evenPositions(0, 800)).toEqual([]);
  });
});
