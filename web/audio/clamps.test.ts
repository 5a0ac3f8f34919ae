import { describe, expect, test } from 'vitest';
import { VOICINGS, clampMaterial, clampVoicing } from './clamps';

describe('clampMaterial', () => {
  test.each([
    [0, 0],
    [11, 11],
    [12, 11],
    [1e9, 11],
    [-1, 0],
    [-0.4, 0],
    [2.5, 3],
    [2.49, 2],
    [10.5, 11],
    [NaN, 0],
    [Infinity, 0],
    [-Infinity, 0],
    ['5', 0],
    [null, 0],
    [undefined, 0],
  ])('%s gives material %s', (value, material) => {
    expect(clampMaterial(value)).toBe(material);
  });

  test('never gives negative zero (which JSON and Object.is treat apart)', () => {
    expect(Object.is(clampMaterial(-0.3), 0)).toBe(true);
  });
});

describe('clampVoicing', () => {
  test.each([
    [0, 0],
    [5, 5],
    [6, 5],
    [-2, 0],
    [3.5, 4],
    [NaN, 0],
    [Infinity, 0],
    ['3', 0],
  ])('%s gives voicing %s', (value, voicing) => {
    expect(clampVoicing(value)).toBe(voicing);
  });
});

describe('chord table', () => {
  test('has six chords, each starting on the tone itself and rising', () => {
    expect(VOICINGS).toHaveLength(6);
    for (const chord of VOICINGS) {
      expect(chord[0]).toBe(0);
      chord.forEach((step, i) => i > 0 && expect(step).toBeGreaterThan(chord[i - 1]!));
    }
  });

  test('cannot be changed by a caller', () => {
    expect(Object.isFrozen(VOICINGS)).toBe(true);
    expect(VOICINGS.every((chord) => Object.isFrozen(chord))).toBe(true);
  });
});
