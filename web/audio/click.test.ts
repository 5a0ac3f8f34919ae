import { describe, expect, test } from 'vitest';
import { VOICINGS } from './clamps';
import { expandClick, ringDecay } from './click';
import type { AccentMode } from './types';

describe('ringDecay', () => {
  test.each([
    ['60 BPM', 1, 2.2],
    ['10 BPM, capped', 6, 7],
    ['1 BPM, capped', 60, 7],
    ['300 BPM', 0.2, 0.44],
    ['a beat shorter than any tempo gives, floored', 0.05, 0.25],
    ['no usable beat length', NaN, 0.25],
  ])('%s', (_name, beat, decay) => {
    expect(ringDecay(beat)).toBeCloseTo(decay, 12);
  });
});

describe('expandClick', () => {
  const A3 = 220;
  const semitones = (f: number) => 12 * Math.log2(f / A3);

  test.each<[AccentMode, boolean, number, number[], boolean]>([
    // accent mode, accented, voicing, sounding semitones above the tone, loud
    ['soft', false, 0, [0], false],
    ['soft', true, 0, [0], true],
    ['ring', false, 3, [0, 4, 7], false],
    ['ring', true, 3, [12, 16, 19], true],
    ['ring', true, 1, [12, 24], true],
    ['off', true, 2, [0, 7, 12], false],
    ['off', false, 2, [0, 7, 12], false],
  ])('%s, accented %s, voicing %i', (accent, accented, voicing, sounding, loud) => {
    const notes = expandClick(
      accented,
      { material: 5, fundamental: A3, intervals: VOICINGS[voicing]! },
      accent,
    );
    expect(notes.map((n) => semitones(n.frequency))).toEqual(
      sounding.map((s) => expect.closeTo(s, 9)),
    );
    for (const n of notes) {
      expect(n.loud).toBe(loud);
      // The chord's notes share the power of one note.
      expect(n.level * n.level * notes.length).toBeCloseTo(1, 12);
    }
  });

  test('levels of one, two and three notes', () => {
    const levels = [[0], [0, 12], [0, 4, 7]].map(
      (intervals) =>
        expandClick(false, { material: 0, fundamental: 440, intervals }, 'soft')[0]!.level,
    );
    expect(levels).toEqual([1, expect.closeTo(0.7071, 4), expect.closeTo(0.5774, 4)]);
  });

  test('an empty chord sounds the tone alone', () => {
    expect(expandClick(true, { material: 1, fundamental: 440, intervals: [] }, 'ring')).toEqual([
      { frequency: 880, loud: true, level: 1 },
    ]);
  });
});
