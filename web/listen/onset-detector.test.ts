import { describe, expect, test } from 'vitest';
import { OnsetDetector, type Onset } from './onset-detector';

const RATE = 48000;

function noiseSource(seed: number): () => number {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13;
    s ^= s >>> 17;
    s ^= s << 5;
    return (s >>> 0) / 2147483648 - 1;
  };
}

// A signal of `seconds` made of parts added together.
type Part = (out: Float32Array) => void;
const signal = (seconds: number, ...parts: Part[]) => {
  const out = new Float32Array(Math.round(seconds * RATE));
  for (const part of parts) part(out);
  return out;
};
const steadyNoise =
  (amplitude: number, seed = 7): Part =>
  (out) => {
    const r = noiseSource(seed);
    for (let i = 0; i < out.length; i++) out[i]! += amplitude * r();
  };
// A clap: a burst of noise, at once at full strength, dying in ~8 ms.
const clap =
  (at: number, amplitude: number, seed = 3): Part =>
  (out) => {
    const r = noiseSource(seed);
    const first = Math.round(at * RATE);
    for (let i = 0; i < 0.04 * RATE && first + i < out.length; i++) {
      out[first + i]! += amplitude * Math.exp(-i / (0.008 * RATE)) * r();
    }
  };
// A struck note: a 2 ms attack, then its partials ringing on for seconds.
const note =
  (at: number, amplitude: number, hz: number, ringSeconds: number): Part =>
  (out) => {
    const first = Math.round(at * RATE);
    for (let i = 0; first + i < out.length; i++) {
      const t = i / RATE;
      const envelope = Math.min(1, t / 0.002) * Math.exp(-t / ringSeconds);
      const tone =
        Math.sin(2 * Math.PI * hz * t) +
        0.5 * Math.sin(2 * Math.PI * 3.9 * hz * t) * Math.exp(-t / 0.1) +
        0.3 * Math.sin(2 * Math.PI * 1.004 * hz * t);
      out[first + i]! += (amplitude / 1.8) * envelope * tone;
    }
  };

// Blocks of 128 frames, as the audio worklet is given them.
function detect(data: Float32Array): Onset[] {
  const detector = new OnsetDetector(RATE);
  const found: Onset[] = [];
  for (let i = 0; i < data.length; i += 128)
    found.push(...detector.push(data.subarray(i, i + 128), i));
  return found;
}

// A player feels some 10 ms between a strike and a click; placed within
// 1 ms, the figures shown are the player's, not the detector's.
const WITHIN_FRAMES = 0.001 * RATE;

describe('strikes found, each once, at its front', () => {
  const cases: { name: string; data: Float32Array; strikes: number[] }[] = [
    {
      name: 'claps over steady noise 40 dB below them',
      data: signal(2, steadyNoise(0.005), clap(0.3, 0.5), clap(0.8, 0.3, 5), clap(1.3, 0.6, 9)),
      strikes: [0.3, 0.8, 1.3],
    },
    {
      name: 'a click 20 dB below a clap, the clap 20 ms after it',
      data: signal(1, steadyNoise(0.002), clap(0.4, 0.05, 11), clap(0.42, 0.5)),
      strikes: [0.4, 0.42],
    },
    {
      name: 'a struck note ringing on for seconds: one onset',
      data: signal(3, steadyNoise(0.002), note(0.2, 0.6, 440, 0.8)),
      strikes: [0.2],
    },
    {
      name: 'a low note (C2), whose ripple is slow',
      data: signal(3, note(0.2, 0.6, 65.41, 1.5)),
      strikes: [0.2],
    },
    {
      name: 'a second note struck while the first rings, 12 dB under it by then',
      data: signal(2, note(0.2, 0.3, 440, 0.5), note(0.7, 0.5, 660, 1)),
      strikes: [0.2, 0.7],
    },
    {
      name: 'steady noise alone, and a clap below the floor',
      data: signal(2, steadyNoise(0.02), clap(1, 0.002)),
      strikes: [],
    },
  ];
  test.each(cases)('$name', ({ data, strikes }) => {
    const found = detect(data);
    expect(found.map((o) => (o.frame / RATE).toFixed(3))).toHaveLength(strikes.length);
    found.forEach((o, i) =>
      expect(Math.abs(o.frame - strikes[i]! * RATE)).toBeLessThanOrEqual(WITHIN_FRAMES),
    );
  });
});

test('the level of a strike is its peak, so a leaked click reads 20 dB under a clap', () => {
  const found = detect(signal(1, clap(0.2, 0.05, 11), clap(0.6, 0.5)));
  expect(found).toHaveLength(2);
  expect(20 * Math.log10(found[1]!.level / found[0]!.level)).toBeCloseTo(20, 0);
});

test('noise coming in when listening starts, or after a gap between blocks, is not a strike', () => {
  const detector = new OnsetDetector(RATE);
  const loud = signal(0.2, steadyNoise(0.3));
  const found: Onset[] = [];
  const feed = (first: number) => {
    for (let i = 0; i < loud.length; i += 128)
      found.push(...detector.push(loud.subarray(i, i + 128), first + i));
  };
  feed(0);
  feed(100_000);
  expect(found).toEqual([]);
  // The envelopes did start afresh: a clap just after the gap is found.
  const late = signal(0.2, steadyNoise(0.01), clap(0.1, 0.5));
  const after: Onset[] = [];
  for (let i = 0; i < late.length; i += 128)
    after.push(...detector.push(late.subarray(i, i + 128), 200_000 + i));
  expect(after.map((o) => Math.round((o.frame - 200_000) / 48))).toEqual([100]);
});
