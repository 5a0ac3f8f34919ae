import { describe, expect, test } from 'vitest';
import { seededRandom, unpredictable } from './random-source';

describe('a seeded source', () => {
  test('gives the same draws for the same seed and others for another', () => {
    const take = (seed: number) => Array.from({ length: 8 }, seededRandom(seed));
    expect(take(42)).toEqual(take(42));
    expect(take(42)).not.toEqual(take(43));
    // Seed 0 would stick at 0 for ever; it draws as seed 1.
    expect(take(0)).toEqual(take(1));
  });

  // A rendered file of random silence at 50 % must come out near half
  // silent; a lopsided source would make the chances the player set a lie.
  test('draws in [0, 1), spread evenly over ten bins within 3 %', () => {
    const draw = seededRandom(2027);
    const bins = new Array<number>(10).fill(0);
    const n = 100_000;
    for (let i = 0; i < n; i++) {
      const x = draw();
      expect(x >= 0 && x < 1).toBe(true);
      bins[Math.floor(x * 10)]!++;
    }
    for (const b of bins) expect(Math.abs(b / n - 0.1)).toBeLessThan(0.003);
  });
});

test('the unpredictable source draws in [0, 1) and does not repeat itself', () => {
  const draws = Array.from({ length: 1000 }, unpredictable);
  expect(draws.every((x) => x >= 0 && x < 1)).toBe(true);
  expect(new Set(draws).size).toBeGreaterThan(990);
});
