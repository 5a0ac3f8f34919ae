// Measurements on rendered sound, shared by the browser tests of the audio
// engine: used in the page (to avoid moving seconds of audio out of it) and
// in the tests themselves.
import { fft } from '../support/fft.mjs';

export const RATE = 48000;
// What the engine adds to every output sample so that it is never silent.
export const FLOOR = Math.fround(1e-7);
// The engine's master gain and the level its envelopes fade to.
export const MASTER = 0.8;
export const QUIET = 1e-4;
// Samples a level is measured over: 25 ms holds a whole number of periods
// of every multiple of 40 Hz, so partials do not leak into one another's
// measurement.
export const WINDOW = 1200;

// Frames at which sound begins after at least `gap` seconds of quiet,
// ignoring the constant floor.
export function onsets(data: Float32Array, threshold = 1e-5, gap = 0.05): number[] {
  const found: number[] = [];
  const quiet = Math.round(gap * RATE);
  let lastLoud = -Infinity;
  for (let i = 0; i < data.length; i++) {
    if (Math.abs(data[i]! - FLOOR) > threshold) {
      if (i - lastLoud > quiet) found.push(i);
      lastLoud = i;
    }
  }
  return found;
}

// Amplitude of the component at `frequency` over data[from, from + length),
// by projection on a sine and a cosine under a Hann window, which keeps
// neighbouring partials with changing envelopes from leaking in. For a
// partial whose envelope changes over the window this measures the
// envelope's mean under the same window (`hannMean`).
export function amplitudeAt(
  data: Float32Array,
  frequency: number,
  from: number,
  length: number,
): number {
  let re = 0;
  let im = 0;
  let weights = 0;
  for (let i = 0; i < length; i++) {
    const w = hann(i, length);
    const x = data[from + i]! * w;
    const phase = (2 * Math.PI * frequency * i) / RATE;
    re += x * Math.cos(phase);
    im += x * Math.sin(phase);
    weights += w;
  }
  return (2 * Math.hypot(re, im)) / weights;
}

// Mean of envelope(t) for t in [0, length / RATE) under a Hann window.
export function hannMean(envelope: (t: number) => number, length: number): number {
  let sum = 0;
  let weights = 0;
  for (let i = 0; i < length; i++) {
    const w = hann(i, length);
    sum += envelope(i / RATE) * w;
    weights += w;
  }
  return sum / weights;
}

function hann(i: number, length: number): number {
  return 0.5 - 0.5 * Math.cos((2 * Math.PI * i) / length);
}

export function peakOf(data: Float32Array): number {
  let peak = 0;
  for (const x of data) peak = Math.max(peak, Math.abs(x));
  return peak;
}

export function maxDifference(a: Float32Array, b: Float32Array): number {
  let max = 0;
  for (let i = 0; i < a.length; i++) max = Math.max(max, Math.abs(a[i]! - b[i]!));
  return max;
}

// Magnitude spectrum of data[from, from + length) under a Hann window,
// zero-padded to `size` (a power of two).
export function spectrum(
  data: Float32Array,
  from: number,
  length: number,
  size: number,
): Float64Array {
  const re = new Float64Array(size);
  const im = new Float64Array(size);
  for (let i = 0; i < length; i++) {
    re[i] = (data[from + i]! - FLOOR) * hann(i, length);
  }
  fft(re, im);
  const mag = new Float64Array(size / 2);
  for (let k = 0; k < size / 2; k++) mag[k] = Math.hypot(re[k]!, im[k]!);
  return mag;
}

// The strongest peak of a spectrum between two frequencies, refined by a
// parabola through the log magnitudes of its bin and neighbours.
export function peakFrequency(mag: Float64Array, size: number, low: number, high: number): number {
  const bin = RATE / size;
  let best = Math.ceil(low / bin);
  for (let k = best; k <= Math.floor(high / bin); k++) if (mag[k]! > mag[best]!) best = k;
  const [a, b, c] = [mag[best - 1]!, mag[best]!, mag[best + 1]!].map(Math.log) as [
    number,
    number,
    number,
  ];
  return (best + (0.5 * (a - c)) / (a - 2 * b + c)) * bin;
}

export function cents(frequency: number, reference: number): number {
  return 1200 * Math.log2(frequency / reference);
}

// The gain between a voice's render and the bare recording it plays (same
// frames): the median frame-by-frame ratio over a millisecond either side of
// `t`, over the frames where the recording is well away from zero.
export function gainAt(rendered: Float32Array, bare: Float32Array, t: number): number {
  const mid = Math.round(t * RATE);
  const span = Math.round(0.001 * RATE);
  let loudest = 0;
  for (let i = mid - span; i <= mid + span; i++) loudest = Math.max(loudest, Math.abs(bare[i]!));
  const ratios: number[] = [];
  for (let i = mid - span; i <= mid + span; i++) {
    if (Math.abs(bare[i]!) > 0.2 * loudest) ratios.push((rendered[i]! - FLOOR) / bare[i]!);
  }
  ratios.sort((a, b) => a - b);
  return ratios[Math.floor(ratios.length / 2)]!;
}

// Seconds from the start to the last frame that differs from the floor.
export function lastSound(data: Float32Array): number {
  for (let i = data.length - 1; i >= 0; i--) if (data[i] !== FLOOR) return (i + 1) / RATE;
  return 0;
}
