import { describe, expect, test } from 'vitest';
import { crestAt, recordingPeaks, type NoteCrest } from './crest';
import { QUIET } from './voice-plans';

const RATE = 48000;

// A recording as the instruments' are: a fast rise, then a fading tone
// with a second, louder swell a little later (a bell's partials beating).
function recording(seconds: number): Float32Array {
  const x = new Float32Array(Math.round(seconds * RATE));
  for (let i = 0; i < x.length; i++) {
    const t = i / RATE;
    const swell = 1 + 0.4 * Math.sin(2 * Math.PI * 3 * t);
    x[i] =
      Math.min(1, t / 0.002) * Math.exp(-3 * t) * swell * 0.7 * Math.sin(2 * Math.PI * 523 * t);
  }
  return x;
}

// The envelope a gain node gives: held at `peak` until `holdUntil`, then
// exponentially to `quiet` at `quietAt`, reached after a linear rise over
// `rise` from `start`.
function envelope(c: NoteCrest, rise: number, t: number): number {
  if (t < c.start || t >= c.stopAt) return 0;
  if (t < c.start + rise) return (c.peak * (t - c.start)) / rise;
  if (t <= c.holdUntil) return c.peak;
  if (t >= c.quietAt) return c.quiet;
  return c.peak * (c.quiet / c.peak) ** ((t - c.holdUntil) / (c.quietAt - c.holdUntil));
}

describe("a note's crest", () => {
  test("a recording's peaks bound every later sample, block by block", () => {
    const x = recording(1.5);
    const { peaks, blockSeconds } = recordingPeaks([x, x.map((v) => -0.5 * v)], RATE);
    const block = Math.round(blockSeconds * RATE);
    for (let i = 0; i < x.length; i++)
      expect(Math.abs(x[i]!)).toBeLessThanOrEqual(peaks[Math.floor(i / block)]!);
    for (let b = 1; b < peaks.length; b++) expect(peaks[b]!).toBeLessThanOrEqual(peaks[b - 1]!);
  });

  // A recording played at `rate` (read between its samples as a playback
  // node reads it) under its envelope, and a sine under a ring's.
  test.each([0.3, 0.7, 1, 1.8])(
    'never below the note it bounds, a recording played at rate %d',
    (rate) => {
      const x = recording(1.5);
      const start = 0.1003;
      const c: NoteCrest = {
        start,
        peak: 0.57,
        holdUntil: start + 0.2,
        quiet: QUIET,
        quietAt: start + 0.8,
        stopAt: start + 0.85,
        source: { peaks: recordingPeaks([x], RATE), rate },
      };
      let previous = Infinity;
      for (let i = Math.ceil(start * RATE); i < 1.2 * RATE; i++) {
        const t = i / RATE;
        const at = (t - start) * rate * RATE;
        const j = Math.floor(at);
        const f = at - j;
        const read = j + 1 < x.length ? x[j]! * (1 - f) + x[j + 1]! * f : 0;
        const bound = crestAt(c, t);
        expect(Math.abs(read * envelope(c, 0, t))).toBeLessThanOrEqual(bound + 1e-12);
        expect(bound).toBeLessThanOrEqual(previous);
        previous = bound;
      }
    },
  );

  test("a sine's ring, its attack, fade and the quiet it holds until it stops", () => {
    const c: NoteCrest = {
      start: 1,
      peak: 0.3,
      holdUntil: 1.003,
      quiet: QUIET,
      quietAt: 2.2,
      stopAt: 2.25,
    };
    for (let i = 0.99 * RATE; i < 2.3 * RATE; i++) {
      const t = i / RATE;
      const sine = Math.sin(2 * Math.PI * 440 * (t - 1));
      expect(Math.abs(sine * envelope(c, 0.003, t))).toBeLessThanOrEqual(crestAt(c, t) + 1e-12);
    }
    expect(crestAt(c, 2.25)).toBe(0);
  });
});
