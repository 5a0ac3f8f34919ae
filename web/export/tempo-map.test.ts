import { parseMidi } from 'midi-file';
import { describe, expect, test } from 'vitest';
import { writeSmf } from './smf-writer';
import { MAX_DRIFT_US, tempoMap, type Anchor } from './tempo-map';

const PPQ = 3840;
const steady = (bpm: number, beats: number): Anchor[] =>
  Array.from({ length: beats + 1 }, (_, k) => ({ tick: k * PPQ, time: (k * 60) / bpm }));

describe('the tempo map', () => {
  // Tempos whose beat is no whole number of microseconds, held for an hour
  // or for many beats: the rounding must not add up.
  test.each([
    [7, 420],
    [299.7, 17982],
    [97.3, 5838],
    [100, 6000],
  ])('%s BPM held for %i beats stays on the true beats with few events', (bpm, beats) => {
    const anchors = steady(bpm, beats);
    const map = tempoMap(anchors, PPQ);
    for (const a of anchors) {
      expect(Math.abs(map.timeAt(a.tick) - a.time) * 1e6).toBeLessThanOrEqual(MAX_DRIFT_US + 1e-6);
      expect(map.tickAt(a.time)).toBe(a.tick);
    }
    // Two events per correction, one correction per MAX_DRIFT_US of drift
    // at up to 0.5 µs a beat.
    expect(map.tempos.length).toBeLessThanOrEqual(1 + (2 * beats * 0.5) / MAX_DRIFT_US);
    if (bpm === 100) expect(map.tempos).toEqual([{ tick: 0, microsPerQuarter: 600000 }]);
  });

  test('a time between anchors goes to the nearest tick of its beat', () => {
    const map = tempoMap(steady(120, 4), PPQ);
    expect(map.tickAt(0.25)).toBe(PPQ / 2);
    expect(map.tickAt(0.5 + 0.5 / 3)).toBe(PPQ + PPQ / 3);
  });
});

describe('the file writer', () => {
  // Delta times across each length of the variable-length quantity.
  test('delta times of every length read back', () => {
    const ticks = [0, 0x7f, 0x80, 0x3fff, 0x4000, 0x1fffff, 0x200000, 0x0fffffff];
    let at = 0;
    const events = ticks.map((d) => ({
      tick: (at += d),
      kind: 'noteOff' as const,
      channel: 0,
      note: 60,
    }));
    const midi = parseMidi(writeSmf(PPQ, [{ events }]));
    expect(midi.tracks[0]!.slice(0, ticks.length).map((e) => e.deltaTime)).toEqual(ticks);
    expect(midi.tracks[0]!.at(-1)!.type).toBe('endOfTrack');
  });

  test('at one tick a note ends before the same key is struck again', () => {
    const bytes = writeSmf(PPQ, [
      {
        events: [
          { tick: 10, kind: 'noteOn', channel: 1, note: 60, velocity: 90 },
          { tick: 0, kind: 'noteOn', channel: 1, note: 60, velocity: 90 },
          { tick: 10, kind: 'noteOff', channel: 1, note: 60 },
        ],
      },
    ]);
    const types = parseMidi(bytes).tracks[0]!.map((e) => e.type);
    expect(types).toEqual(['noteOn', 'noteOff', 'noteOn', 'endOfTrack']);
  });

  test.each([
    ['a key above 127', { tick: 0, kind: 'noteOn', channel: 0, note: 128, velocity: 1 }],
    ['channel 16', { tick: 0, kind: 'program', channel: 16, program: 0 }],
    ['a negative tick', { tick: -1, kind: 'noteOff', channel: 0, note: 1 }],
    ['a tempo beyond three bytes', { tick: 0, kind: 'tempo', microsPerQuarter: 2 ** 24 }],
  ] as const)('%s is refused, not written wrong', (_, event) => {
    expect(() => writeSmf(PPQ, [{ events: [event] }])).toThrow(RangeError);
  });
});
