// The key zones heard: notes of a recorded instrument, rendered offline
// through the engine with every recording loaded, sound the pitch they name
// at the bottom, middle and top of the scale, and a chord sounds as many
// pitches as it has notes.
import { expect, test } from 'vitest';
import { cents, useAudioSite } from './audio-support';

const shared = useAudioSite(true);

const MARIMBA = 8;

// One plain Marimba beat at 0.1 s (a 2.2 s ring, as at 60 BPM) with the
// given chord; returns the strongest peaks of the sound after the strike,
// strongest first, at least `apart` Hz from each other, between `low` and
// `high` Hz.
async function peaksOf(
  fundamental: number,
  intervals: number[],
  count: number,
  low: number,
  high: number,
  apart: number,
): Promise<number[]> {
  return shared.page.evaluate(
    async ({ material, fundamental, intervals, count, low, high, apart }) => {
      const { audio: A } = (window as any).mods;
      const { ctx, engine } = await A.engineWithRecordings(1);
      engine.click(0.1, false, { material, fundamental, intervals }, 2.2);
      const data = await A.render(ctx);
      const size = 1 << 17;
      const mag: Float64Array = A.spectrum(
        data,
        Math.round(0.12 * A.RATE),
        Math.round(0.6 * A.RATE),
        size,
      );
      const bin = A.RATE / size;
      const found: number[] = [];
      const taken = (hz: number) => found.some((f) => Math.abs(f - hz) < apart);
      const candidates: number[] = [];
      for (let k = Math.ceil(low / bin); k <= Math.floor(high / bin); k++) {
        if (mag[k]! > mag[k - 1]! && mag[k]! >= mag[k + 1]!) candidates.push(k);
      }
      candidates.sort((a, b) => mag[b]! - mag[a]!);
      for (const k of candidates) {
        const hz = A.peakFrequency(mag, size, (k - 2) * bin, (k + 2) * bin);
        if (!taken(hz)) found.push(hz);
        if (found.length === count) break;
      }
      return found;
    },
    { material: MARIMBA, fundamental, intervals, count, low, high, apart },
  );
}

test.each([
  ['C2, the lowest tone', 65.41],
  ['A4, in the middle', 440],
  ['C6, an octave and more above the old single recording', 1046.5],
  ['C7, the highest tone', 2093],
])(
  'a Marimba note at %s sounds its fundamental, within 10 cents, as its loudest partial',
  async (_name, hz) => {
    const [loudest] = await peaksOf(hz, [0], 1, 40, 10000, 10);
    expect(Math.abs(cents(loudest!, hz))).toBeLessThan(10);
  },
);

test('a C major chord on Marimba at C5 sounds C5, E5 and G5, three distinct pitches', async () => {
  const chord = [523.25, 659.26, 783.99];
  const found = (await peaksOf(523.25, [0, 4, 7], 3, 400, 1000, 40)).sort((a, b) => a - b);
  expect(found).toHaveLength(3);
  found.forEach((hz, i) => expect(Math.abs(cents(hz, chord[i]!))).toBeLessThan(10));
});
