// Faint ticks after loud bell strikes. Two accented bells striking together
// pass the limiter's knee, and the bend, applied sample by sample, reshaped
// every crest above it: the harmonics of those crests were the broadband
// ticks heard above 8 kHz in the half second after the strikes the bells
// share. The same scene rendered with no limiter at all has none, so they
// come neither from a voice's end nor a recording's tail nor a gain step.
// The riding gain turns the pair down whole before it comes; a ball alone
// never reaches it and sounds exactly as it did.
import { describe, expect, test } from 'vitest';
import { LIMIT_CEILING } from '../../web/audio/limiter';
import { fft } from '../support/fft.mjs';
import { maxDifference, RATE, unpack, useAudioSite } from './audio-support';

const shared = useAudioSite(true);

type Limiting = 'ride' | 'bend' | 'none';

const BELL = 1;
// Three beats against two: A4 at 90 BPM in bars of 3, E4 at 60 in bars of 2,
// both bars (and their accents) starting together every 2 s.
const POLY = [
  { note: 440, bpm: 90, measure: 3 },
  { note: 329.63, bpm: 60, measure: 2 },
] as const;
const START = 0.1;
const SECONDS = 6;
const SHARED_STRIKES = [0.1, 2.1, 4.1];

async function render(
  balls: readonly { note: number; bpm: number; measure: number }[],
  limiting: Limiting,
): Promise<Float32Array> {
  const packed = await shared.page.evaluate(
    async ({ balls, material, start, seconds, limiting }) => {
      const { audio: A } = (window as any).mods;
      const voices = balls.map((b) => ({
        tone: { material, fundamental: b.note, intervals: [0] },
        bpm: b.bpm,
        start,
        measure: b.measure,
      }));
      return A.renderScenePacked(voices, seconds, 'soft', limiting);
    },
    { balls, material: BELL, start: START, seconds: SECONDS, limiting },
  );
  return unpack(packed);
}

// Energy above 8 kHz in frames of 256 samples (5.3 ms, Hann window, every
// 2.7 ms), in dB of full scale: [frame start in s, level].
function highs(data: Float32Array): [number, number][] {
  const N = 256;
  const frames: [number, number][] = [];
  for (let f = 0; f + N <= data.length; f += N / 2) {
    const re = new Float64Array(N);
    const im = new Float64Array(N);
    for (let i = 0; i < N; i++)
      re[i] = data[f + i]! * (0.5 - 0.5 * Math.cos((2 * Math.PI * i) / (N - 1)));
    fft(re, im);
    let p = 0;
    for (let k = 1; k < N / 2; k++) if ((k * RATE) / N > 8000) p += re[k]! ** 2 + im[k]! ** 2;
    frames.push([f / RATE, 10 * Math.log10(p / ((N * N) / 4) + 1e-30)]);
  }
  return frames;
}

// Every strike of the polyrhythm (shared ones once) with the loudest highs
// of its own first 25 ms and of what follows, until the next strike or
// for half a second, and the loudest sample from the strike to the next.
function strikeHighs(
  data: Float32Array,
): { t: number; own: number; after: number; peak: number }[] {
  const frames = highs(data);
  const strikes = [
    ...new Set(
      POLY.flatMap((b) =>
        Array.from({ length: Math.floor(((SECONDS - 1) * b.bpm) / 60) }, (_, k) =>
          Number((START + (k * 60) / b.bpm).toFixed(6)),
        ),
      ),
    ),
  ].sort((a, b) => a - b);
  const level = (from: number, to: number) =>
    Math.max(...frames.filter(([s]) => s >= from && s < to).map(([, l]) => l));
  return strikes.map((t, i) => {
    const next = strikes[i + 1] ?? SECONDS;
    const end = Math.min(t + 0.5, next - 0.006);
    let peak = 0;
    for (let j = Math.round(t * RATE); j < Math.round(next * RATE); j++)
      peak = Math.max(peak, Math.abs(data[j]!));
    return { t, own: level(t - 0.003, t + 0.025), after: level(t + 0.025, end), peak };
  });
}

describe('overlapping bells through the riding gain and the limiter', () => {
  test('a 3:2 Bell polyrhythm with accents: no ticks after the strikes the bells share', async () => {
    const rows = {
      ride: strikeHighs(await render(POLY, 'ride')),
      bend: strikeHighs(await render(POLY, 'bend')),
      none: strikeHighs(await render(POLY, 'none')),
    };
    expect(rows.ride.filter((r) => SHARED_STRIKES.includes(r.t))).toHaveLength(3);
    const loudestAlone = Math.max(
      ...rows.none.filter((r) => !SHARED_STRIKES.includes(r.t)).map((r) => r.peak),
    );
    rows.none.forEach((plain, i) => {
      const ride = rows.ride[i]!;
      const at = `the strike at ${plain.t} s`;
      // Nothing passes the ceiling, however the strikes add up.
      expect(ride.peak, at).toBeLessThan(LIMIT_CEILING);
      // No highs over the sum left unlimited after any strike, beyond the
      // 1 dB that is a tenth of the ticks' rise.
      expect(ride.after, at).toBeLessThan(plain.after + 1);
      if (!SHARED_STRIKES.includes(plain.t)) {
        // A strike the other bell's loud one does not meet is left as it is.
        expect(Math.abs(ride.peak - plain.peak), at).toBeLessThan(1e-6);
        return;
      }
      // In the same run, the bend alone: its ticks stand more than 10 dB
      // over the unlimited sum after the strikes the bells share (-55 to
      // -57 dBFS against -76; the ride leaves -79).
      expect(rows.bend[i]!.after, `bend at ${plain.t} s`).toBeGreaterThan(plain.after + 10);
      // Turned down whole, the shared strike still stands out as the
      // loudest, by more than the 1 dB a listener hears as louder.
      expect(20 * Math.log10(ride.peak / loudestAlone), at).toBeGreaterThan(1);
    });
  });

  test('a single accented Bell renders as with no limiter', async () => {
    const alone = [POLY[0]];
    const ride = await render(alone, 'ride');
    // The outputs differ by at most a rounding of the floor's sum, some
    // 6e-8 (-144 dBFS), far below the last bit a 16-bit output keeps.
    expect(maxDifference(ride, await render(alone, 'none'))).toBeLessThan(1e-6);
  });
});
