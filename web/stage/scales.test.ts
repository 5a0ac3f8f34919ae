import { describe, expect, test } from 'vitest';
import {
  MAELZEL_TEMPOS,
  TONE_COUNT,
  TONE_FREQUENCIES,
  frequencyFromLength,
  lengthFromTempo,
  lengthFromToneIndex,
  snapTempo,
  tempoName,
  toneFrequency,
  toneIndexFromLength,
} from './scales';

// Small seeded generator (mulberry32) so that random layouts repeat exactly.
function seeded(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

describe('tone table', () => {
  // The 26 tones the balls must sound, in Hz, by tone index.
  const TONES: readonly (readonly [string, number])[] = [
    ['C2', 65.41],
    ['D2', 73.42],
    ['E2', 82.41],
    ['G2', 98],
    ['A2', 110],
    ['C3', 130.81],
    ['D3', 146.83],
    ['E3', 164.81],
    ['G3', 196],
    ['A3', 220],
    ['C4', 261.63],
    ['D4', 293.66],
    ['E4', 329.63],
    ['G4', 392],
    ['A4', 440],
    ['C5', 523.25],
    ['D5', 587.33],
    ['E5', 659.25],
    ['G5', 783.99],
    ['A5', 880],
    ['C6', 1046.5],
    ['D6', 1174.66],
    ['E6', 1318.51],
    ['G6', 1567.98],
    ['A6', 1760],
    ['C7', 2093],
  ];

  test('holds exactly the 26 frequencies of C D E G A from C2 to C7', () => {
    expect(TONE_COUNT).toBe(TONES.length);
    expect(TONE_FREQUENCIES).toStrictEqual(TONES.map(([, hz]) => hz));
  });

  test('is frozen, so a caller cannot retune the scale for everyone', () => {
    expect(Object.isFrozen(TONE_FREQUENCIES)).toBe(true);
    expect(Object.isFrozen(MAELZEL_TEMPOS)).toBe(true);
  });
});

describe('classic tempo scale', () => {
  test('steps by 2 to 60, by 3 to 72, by 4 to 120, by 6 to 144 and by 8 to 208', () => {
    const steps: [number, number][] = [
      [60, 2],
      [72, 3],
      [120, 4],
      [144, 6],
      [208, 8],
    ];
    const expected = [40];
    for (const [upTo, step] of steps) {
      while (expected[expected.length - 1]! < upTo)
        expected.push(expected[expected.length - 1]! + step);
    }
    expect(MAELZEL_TEMPOS).toEqual(expected);
    expect(MAELZEL_TEMPOS).toHaveLength(39);
  });
});

describe('tone index from thread length', () => {
  const a = 80;
  const b = 300;
  test.each([
    ['the longest thread', b, 0],
    ['beyond the longest thread', b + 50, 0],
    ['an infinitely long thread', Infinity, 0],
    ['the shortest thread', a, 25],
    ['below the shortest thread', 10, 25],
    ['a negative length', -5, 25],
    ['a length that is not a number', NaN, 25],
  ])('%s gives tone %i', (_, length, tone) => {
    expect(toneIndexFromLength(length, a, b)).toBe(tone);
  });

  test('follows the 1.5-power law: the midpoint of length^1.5 is tone 13 (12.5 rounded up)', () => {
    const mid = ((a ** 1.5 + b ** 1.5) / 2) ** (2 / 3);
    // The exact midpoint lands within rounding of 12.5; nudging it either way
    // must give the two neighbouring tones.
    expect(toneIndexFromLength(mid * 1.0001, a, b)).toBe(12);
    expect(toneIndexFromLength(mid * 0.9999, a, b)).toBe(13);
    // The middle length is past the middle tone: (300^1.5 − 190^1.5) / (300^1.5 − 80^1.5)
    // × 25 = 14.38, where a linear law would give 12.5 and so tone 13.
    expect(toneIndexFromLength((a + b) / 2, a, b)).toBe(14);
  });

  test.each([
    ['equal bounds', 100, 100],
    ['inverted bounds', 200, 100],
    ['NaN minimum', NaN, 100],
    ['NaN maximum', 50, NaN],
    ['infinite maximum', 50, Infinity],
    ['negative minimum', -10, 100],
  ])(
    'a degenerate layout (%s) gives tone 25 and maxLength for both length functions',
    (_, min, max) => {
      expect(toneIndexFromLength(70, min, max)).toBe(25);
      expect(lengthFromToneIndex(7, min, max)).toBe(max);
      expect(lengthFromTempo(120, min, max)).toBe(max);
    },
  );

  test('frequencyFromLength is the frequency of that tone', () => {
    for (let length = 60; length <= 320; length += 3.7) {
      expect(frequencyFromLength(length, a, b)).toBe(
        TONE_FREQUENCIES[toneIndexFromLength(length, a, b)],
      );
    }
    expect(frequencyFromLength(b, a, b)).toBe(65.41);
    expect(frequencyFromLength(a, 100, 100)).toBe(2093);
  });
});

describe('thread length from tone index', () => {
  const a = 80;
  const b = 300;
  test.each([
    [0, b],
    [25, a],
    [-3, b],
    [40, a],
    [NaN, b],
  ])('tone %s gives length %s', (index, length) => {
    expect(lengthFromToneIndex(index, a, b)).toBeCloseTo(length, 9);
  });

  test('rounds halves upward: 2.5 acts as 3, 2.49 as 2', () => {
    expect(lengthFromToneIndex(2.5, a, b)).toBe(lengthFromToneIndex(3, a, b));
    expect(lengthFromToneIndex(2.49, a, b)).toBe(lengthFromToneIndex(2, a, b));
  });

  test('every tone comes back from its own length, for many random layouts', () => {
    const random = seeded(20240605);
    for (let layout = 0; layout < 400; layout++) {
      // From tiny to huge stages, including nearly equal bounds.
      const scale = 10 ** (random() * 6 - 1);
      const min = random() * scale;
      const max = min + (random() < 0.1 ? 1e-6 : random()) * scale + 1e-9;
      let previous = Infinity;
      for (let k = 0; k < TONE_COUNT; k++) {
        const length = lengthFromToneIndex(k, min, max);
        expect(toneIndexFromLength(length, min, max), `tone ${k} on ${min}..${max}`).toBe(k);
        expect(length).toBeLessThan(previous);
        previous = length;
      }
    }
  });

  test('each tone length sits in the middle of its band in length^1.5', () => {
    const top = b ** 1.5;
    const step = (top - a ** 1.5) / 25;
    for (let k = 1; k < 25; k++) {
      const centre = lengthFromToneIndex(k, a, b) ** 1.5;
      // A third of a step either way stays on the tone; two thirds does not.
      expect(toneIndexFromLength((centre + step / 3) ** (2 / 3), a, b)).toBe(k);
      expect(toneIndexFromLength((centre - step / 3) ** (2 / 3), a, b)).toBe(k);
      expect(toneIndexFromLength((centre + (2 * step) / 3) ** (2 / 3), a, b)).toBe(k - 1);
      expect(toneIndexFromLength((centre - (2 * step) / 3) ** (2 / 3), a, b)).toBe(k + 1);
    }
  });
});

describe('tone frequency', () => {
  test.each([
    [14, 440],
    [99, 2093],
    [25, 2093],
    [0, 65.41],
    [-1, 65.41],
    [2.5, 98],
    [2.49, 82.41],
    [NaN, 65.41],
  ])('tone %s sounds at %s Hz', (index, hz) => {
    expect(toneFrequency(index)).toBe(hz);
  });
});

describe('thread length from tempo', () => {
  const a = 64;
  const b = 400;
  test.each([
    [10, b],
    [5, b],
    [-20, b],
    [NaN, b],
    [300, a],
    [350, a],
    // √length falls linearly: halfway through 10..300 is halfway from 20 to 8.
    [155, 14 * 14],
  ])('%s BPM gives length %s', (bpm, length) => {
    expect(lengthFromTempo(bpm, a, b)).toBeCloseTo(length, 9);
  });

  test('faster tempos never give longer threads', () => {
    let previous = Infinity;
    for (let bpm = 0; bpm <= 320; bpm += 0.5) {
      const length = lengthFromTempo(bpm, a, b);
      expect(length).toBeLessThanOrEqual(previous);
      previous = length;
    }
  });
});

describe('snapping to the classic scale', () => {
  test.each([
    [40, 40],
    [208, 208],
    [39, 39],
    [209, 209],
    [30, 30],
    [250, 250],
    [0.5, 1],
    [-4, 1],
    [400, 300],
    [NaN, 1],
    [41, 40],
    [43, 42],
    [61.5, 60],
    [62, 63],
    [64.5, 63],
    [64.6, 66],
    [121, 120],
    [123, 120],
    [123.1, 126],
    [207.9, 208],
    [40.0001, 40],
  ])('%s BPM snaps to %s', (bpm, snapped) => {
    expect(snapTempo(bpm)).toBe(snapped);
  });

  test('every tempo inside the scale lands on an entry no further away than any other', () => {
    for (let bpm = 40.05; bpm < 208; bpm += 0.1) {
      const snapped = snapTempo(bpm);
      expect(MAELZEL_TEMPOS).toContain(snapped);
      const nearest = Math.min(...MAELZEL_TEMPOS.map((t) => Math.abs(t - bpm)));
      expect(Math.abs(snapped - bpm)).toBe(nearest);
    }
  });
});

describe('tempo names', () => {
  test.each([
    [0, 'Larghissimo'],
    [19.99, 'Larghissimo'],
    [20, 'Grave'],
    [39.99, 'Grave'],
    [40, 'Largo'],
    [60, 'Larghetto'],
    [66, 'Adagio'],
    [76, 'Andante'],
    [107.99, 'Andante'],
    [108, 'Moderato'],
    [119.9, 'Moderato'],
    [120, 'Allegretto'],
    [155.99, 'Allegretto'],
    [156, 'Allegro'],
    [171.99, 'Allegro'],
    [172, 'Vivace'],
    [175, 'Vivace'],
    [176, 'Presto'],
    [199.99, 'Presto'],
    [200, 'Prestissimo'],
    [300, 'Prestissimo'],
  ])('%s BPM is %s', (bpm, name) => {
    expect(tempoName(bpm)).toBe(name);
  });
});
