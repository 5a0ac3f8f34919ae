// The output never reaches full scale, however many balls strike together,
// while a ball alone keeps the level it had before the output was limited.
import { describe, expect, test } from 'vitest';
import { STARTER_SETS } from '../../web/ui/starter-sets';
import { useAudioSite } from './audio-support';

const shared = useAudioSite(true);

interface Measured {
  clipped: number; // samples at or beyond full scale
  peak: number;
}

// Every starter set as the stage opens it, its first beat at 0.1 s, 7 s.
function starterSet(id: string): Promise<Measured> {
  return shared.page.evaluate(async (id) => {
    const { audio: A } = (window as any).mods;
    return A.renderScene(A.starterVoices(id, 0.1), 7);
  }, id);
}

// Organ balls on one tone and one grid, every beat accented: twelve of
// them, each strike of each ball adding up in phase with the others, are
// the worst a full stage can do.
function organsInPhase(accent: string, count = 12): Promise<Measured> {
  return shared.page.evaluate(
    async ({ accent, count }) => {
      const { audio: A } = (window as any).mods;
      const organ = { material: 5, fundamental: 440, intervals: [0, 4, 7] };
      const balls = Array.from({ length: count }, () => ({
        tone: organ,
        bpm: 120,
        start: 0.1,
        measure: 1,
      }));
      return A.renderScene(balls, 15, accent);
    },
    { accent, count },
  );
}

describe('no sample at or above full scale', () => {
  // Before the limiter, the same renders clipped 2 (Dvuzvon), 1324
  // (Trezvon), 498 (Perezvon), 2772 (Twinkle) and 7368 (Pendulum wave)
  // samples; the other sets did not.
  test.each(STARTER_SETS.map((set) => set.id))('starter set %s', async (id) => {
    const { clipped, peak } = await starterSet(id);
    expect(clipped).toBe(0);
    expect(peak).toBeLessThan(0.97);
  });

  test.each(['soft', 'ring'])(
    'twelve accented Organ chords in phase, accent %s',
    async (accent) => {
      const { clipped, peak } = await organsInPhase(accent);
      expect(clipped).toBe(0);
      expect(peak).toBeLessThan(0.97);
      // Limited, not silenced: the twelve still sound louder than one,
      // by more than the 1 dB a listener hears as louder.
      const alone = await organsInPhase(accent, 1);
      expect(20 * Math.log10(peak / alone.peak)).toBeGreaterThan(1);
    },
  );
});

describe('a ball alone', () => {
  // Peaks of one ball at 60 BPM, its accented first beat at 0.1 s, rendered
  // for 2.5 s with the recordings loaded and accent "soft", by the same
  // `renderScene`, measured with the engine as it was before the limiter
  // (master gain straight to the destination).
  const BEFORE: readonly [string, number, number, number[], number][] = [
    ['Wood A4', 0, 440, [0], 0.6611613631248474],
    ['Bell A4', 1, 440, [0], 0.6760945320129395],
    ['Bell C3', 1, 130.81, [0], 0.6790366768836975],
    ['Deep Bell A2', 4, 110, [0], 0.6772838234901428],
    ['Organ A4', 5, 440, [0], 0.4158448874950409],
    ['Organ C4 major', 5, 261.63, [0, 4, 7], 0.6425822973251343],
    ['Strings C4 minor', 7, 261.63, [0, 3, 7], 0.6261928081512451],
    ['Glass A5', 2, 880, [0], 0.6644598841667175],
    ['Gong A2', 11, 110, [0], 0.6684986352920532],
  ];

  test.each(BEFORE)(
    '%s peaks within 0.5 dB of its level before',
    async (_, m, f, chord, before) => {
      const { peak } = await shared.page.evaluate(
        async ({ m, f, chord }) => {
          const { audio: A } = (window as any).mods;
          const tone = { material: m, fundamental: f, intervals: chord };
          return A.renderScene([{ tone, bpm: 60, start: 0.1, measure: 4 }], 2.5);
        },
        { m, f, chord },
      );
      expect(Math.abs(20 * Math.log10(peak / before))).toBeLessThan(0.5);
    },
  );
});
