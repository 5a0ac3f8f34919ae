// Faint ticks after loud bell strikes. Two accented bells striking together
// pass the limiter's knee, and the bend, applied sample by sample, reshaped
// every crest above it: the harmonics of those crests were the broadband
// ticks heard above 8 kHz in the half second after the strikes the bells
// share. The same scene rendered with no limiter at all has none, so they
// come neither from a voice's end nor a recording's tail nor a gain step.
// The riding limiter turns the pair down whole instead; a ball alone stays
// below the knee and sounds exactly as it did.
import { describe, expect, test } from 'vitest';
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
// for half a second.
function strikeHighs(data: Float32Array): { t: number; own: number; after: number }[] {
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
    const end = Math.min(t + 0.5, (strikes[i + 1] ?? Infinity) - 0.006);
    return { t, own: level(t - 0.003, t + 0.025), after: level(t + 0.025, end) };
  });
}

describe('overlapping bells through the limiter', () => {
  test('a 3:2 Bell polyrhythm with accents: no highs rise in the half second after a strike', async () => {
    const rows = {
      ride: strikeHighs(await render(POLY, 'ride')),
      bend: strikeHighs(await render(POLY, 'bend')),
      none: strikeHighs(await render(POLY, 'none')),
    };
    expect(rows.ride.filter((r) => SHARED_STRIKES.includes(r.t))).toHaveLength(3);
    // A bell's highs only fade after its strike; 1 dB over its own level is
    // the most the beating of its partials adds.
    for (const row of rows.ride)
      expect(row.after, `after the strike at ${row.t} s`).toBeLessThan(row.own + 1);
    // In the same run, after the strikes the bells share (-76 dB with no
    // limiter): the bend's ticks stood 18 dB over the sum left unlimited;
    // the ride, which turns the pair down, adds no more than 1 dB to it,
    // a tenth of the rise heard.
    rows.none.forEach((plain, i) => {
      if (!SHARED_STRIKES.includes(plain.t)) return;
      expect(rows.bend[i]!.after, `bend at ${plain.t} s`).toBeGreaterThan(plain.after + 10);
      expect(rows.ride[i]!.after, `ride at ${plain.t} s`).toBeLessThan(plain.after + 1);
    });
  });

  test('a single accented Bell renders as with the bend alone, and as with no limiter', async () => {
    const alone = [POLY[0]];
    const ride = await render(alone, 'ride');
    // The outputs differ by at most a rounding of the floor's sum, some
    // 6e-8 (-144 dBFS), far below the last bit a 16-bit output keeps.
    expect(maxDifference(ride, await render(alone, 'bend'))).toBeLessThan(1e-6);
    expect(maxDifference(ride, await render(alone, 'none'))).toBeLessThan(1e-6);
  });
});
