import { describe, expect, test } from 'vitest';
import { clampOutputLatency, displayedTime, MAX_LEAD, SmoothClock } from './display-clock';

describe('the displayed time', () => {
  test.each([
    // audio time, output latency (s), trim (ms), shown
    [10, 0, 0, 10],
    [10, 0.054, 0, 9.946],
    [10, 0.054, 100, 9.846],
    [10, 0.054, -54, 10],
    [10, 0.2, -300, 10.1],
  ])('audio %d s, latency %d s, trim %d ms shows %d s', (audio, latency, trim, shown) => {
    expect(displayedTime(audio, latency, trim)).toBeCloseTo(shown, 12);
  });

  test.each([
    [0.053, 0.053],
    [0, 0],
    [-0.01, 0],
    [Number.NaN, 0],
    [Number.POSITIVE_INFINITY, 0],
    ['0.05', 0],
    [undefined, 0],
    [7, 2],
  ])('the host figure %j is taken as %d s', (reported, taken) => {
    expect(clampOutputLatency(reported)).toBe(taken);
  });
});

// An audio clock that advances in blocks the way a device renders them: it
// reads the end of the last block rendered, so between blocks it stands
// still and then jumps a whole block.
function steppingAudio(block: number, rate = 1): (t: number) => number {
  return (t) => Math.ceil((t * rate) / block) * block;
}

// Frames at 60 Hz with a stamp that wobbles by up to half a millisecond.
function frameStamps(count: number, startMs = 5000): number[] {
  const stamps: number[] = [];
  let seed = 7;
  for (let i = 0; i < count; i++) {
    seed = (seed * 1103515245 + 12345) % 2 ** 31;
    stamps.push(startMs + i * (1000 / 60) + (seed / 2 ** 31 - 0.5));
  }
  return stamps;
}

describe('the smooth clock', () => {
  // 512 frames at 44.1 kHz: a block of 11.6 ms, coarser than a frame.
  const BLOCK = 512 / 44100;

  test.each([
    ['the audio clock at the frames’ own rate', 1, BLOCK],
    ['an audio clock 200 ppm fast', 1.0002, BLOCK],
    ['an audio clock 200 ppm slow', 0.9998, BLOCK],
    // Coarser than the frames by far: its blocks must not pass for steps.
    ['an audio clock in blocks of 1024 at 48 kHz', 1, 1024 / 48000],
  ])('against %s, each frame is within 2 ms of a smooth swing', (_, rate, block) => {
    const audio = steppingAudio(block, rate);
    const clock = new SmoothClock();
    const errors: number[] = [];
    const raw: number[] = [];
    const stamps = frameStamps(1200);
    for (const [i, ms] of stamps.entries()) {
      const t = ms / 1000;
      const shown = clock.advance(audio(t), ms);
      // After settling (two seconds), compare with the true clock, which
      // reads on average half a block ahead of the frame's moment.
      if (i >= 120) {
        const smooth = t * rate + block / 2;
        errors.push(shown - smooth);
        raw.push(audio(t) - smooth);
      }
    }
    const worst = Math.max(...errors.map(Math.abs));
    expect(worst).toBeLessThan(0.002);
    // The fault this mends: reading the audio clock straight off.
    expect(Math.max(...raw.map(Math.abs))).toBeGreaterThan(0.005);
  });

  // The sound stalled (the audio clock falls behind) or skipped (it jumps
  // ahead), and what is heard moved with it: the picture follows within a
  // quarter of a second, where closing 5 % a frame would take most of one.
  test.each([
    [40, '512 at 44.1 kHz', BLOCK],
    [-20, '512 at 44.1 kHz', BLOCK],
    [17, '512 at 44.1 kHz', BLOCK],
    [40, '1024 at 48 kHz', 1024 / 48000],
    [-20, '1024 at 48 kHz', 1024 / 48000],
  ])(
    'after the audio clock steps by %d ms (blocks of %s) it meets it within 15 frames',
    (stepMs, _, block) => {
      const audio = steppingAudio(block);
      const clock = new SmoothClock();
      const stamps = frameStamps(480);
      let last = -Infinity;
      let lastOff = -1;
      for (const [i, ms] of stamps.entries()) {
        const t = ms / 1000;
        const step = i >= 240 ? stepMs / 1000 : 0;
        const shown = clock.advance(audio(t) + step, ms);
        expect(shown).toBeGreaterThanOrEqual(last);
        last = shown;
        if (i >= 240 && Math.abs(shown - (t + block / 2 + step)) > 0.002) lastOff = i - 240;
      }
      expect(lastOff).toBeLessThan(15);
    },
  );

  test('it never runs backwards, even when the audio clock falls behind it', () => {
    const clock = new SmoothClock();
    let last = clock.advance(10, 1000);
    const readings: [audio: number, ms: number][] = [
      [10.02, 1016],
      [10.02, 1033],
      [10.0, 1050],
      [10.03, 1051],
      [10.03, 1051],
    ];
    for (const [audio, ms] of readings) {
      const shown = clock.advance(audio, ms);
      expect(shown).toBeGreaterThanOrEqual(last);
      last = shown;
    }
  });

  test('while the audio clock stands still the picture stops a little ahead of it', () => {
    const clock = new SmoothClock();
    clock.advance(20, 0);
    let shown = 0;
    for (let ms = 16; ms < 2000; ms += 16) shown = clock.advance(20, ms);
    expect(shown).toBeCloseTo(20 + MAX_LEAD, 9);
    // When it runs again the picture goes on from there, never back.
    const next = clock.advance(20.01, 2016);
    expect(next).toBeGreaterThanOrEqual(shown);
    expect(next).toBeLessThanOrEqual(20.01 + MAX_LEAD);
  });

  test('far behind the audio clock (a stall of frames) it jumps to it; reset starts over', () => {
    const clock = new SmoothClock();
    clock.advance(1, 1000);
    expect(clock.advance(1.5, 1016)).toBe(1.5);
    expect(clock.peek(1.52, 1032)).toBeCloseTo(1.5 + 0.016 + 0.05 * (1.52 - 1.516), 9);
    clock.reset();
    expect(clock.peek(3, 1040)).toBe(3);
  });

  test('between frames it is read where the next frame would be, without moving', () => {
    const clock = new SmoothClock();
    clock.advance(4, 1000);
    const between = clock.peek(4.008, 1008);
    expect(between).toBeCloseTo(4.008, 9);
    expect(clock.peek(4.008, 1008)).toBe(between);
  });
});
