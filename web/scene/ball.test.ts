import { describe, expect, test } from 'vitest';
import { hasNoTempo } from './ball';

describe('a ball has no tempo to show', () => {
  test.each([
    ['at rest, never pulled (or pulled straight down)', { sounding: false, bpm: 1 }, true],
    ['at rest after a stop, keeping the tempo it swung at', { sounding: false, bpm: 96 }, false],
    ['at rest, a tempo just above the floor', { sounding: false, bpm: 1.2 }, false],
    ['swinging at the floor tempo, given it from the Scene tab', { sounding: true, bpm: 1 }, false],
    ['a tempo that is not a number', { sounding: false, bpm: NaN }, true],
  ])('%s: %s', (_, ball, expected) => {
    expect(hasNoTempo(ball)).toBe(expected);
  });
});
