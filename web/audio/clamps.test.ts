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
  // The chords a ball can sound: semitones above its tone, by voicing index.
  const CHORDS: readonly (readonly [string, readonly number[]])[] = [
    ['Single', [0]],
    ['Octave', [0, 12]],
    ['Power', [0, 7, 12]],
    ['Major', [0, 4, 7]],
    ['Minor', [0, 3, 7]],
    ['Sus4', [0, 5, 7]],
  ];

  test('holds exactly the six chords, in voicing order', () => {
    expect(VOICINGS).toStrictEqual(CHORDS.map(([, intervals]) => intervals));
  });

  test('cannot be changed by a caller', () => {
    expect(Object.isFrozen(VOICINGS)).toBe(true);
    expect(VOICINGS.every((chord) => Object.isFrozen(chord))).toBe(true);
  });
});
