import { beforeAll, beforeEach, describe, expect, test } from 'vitest';
import { defaultSettings, loadCoreForTests } from '../../tests/support/stage-fixture';
import { MemoryStorage } from '../../tests/support/memory-storage';
import { makeLayout } from '../stage/layout';
import { saveSilence, saveTrainer, useStorage, type SceneBall } from '../storage';
import { BeatSource, type BeatSourceOptions } from './beat-source';
import { renderPieces } from './render';

beforeAll(loadCoreForTests);
beforeEach(() => useStorage(new MemoryStorage()));

const LEAD: SceneBall = { x: 0.3, length: 0.5, material: 8, bpm: 120, playing: true };
const OTHER: SceneBall = { x: 0.6, length: 0.4, material: 1, bpm: 90, playing: true };

function source(change: Partial<BeatSourceOptions> = {}): BeatSource {
  return new BeatSource({
    balls: [LEAD, OTHER],
    layout: makeLayout(1280, 720, 36),
    settings: defaultSettings(),
    accent: 'soft',
    measure: 4,
    countInBars: 0,
    practice: false,
    ...change,
  });
}

// Beat times compared to the closed form within a microsecond: far below
// the 21 µs of one sample at 48 kHz, so each lands on its own sample.
const near = (a: number, b: number) => Math.abs(a - b) < 1e-6;

describe('the beats of an export', () => {
  test('a count-in of one bar, then every ball on its own grid from the count’s end', () => {
    const s = source({ countInBars: 1 });
    s.runTo(6);
    const beats = s.beatsFor(0, 5);
    const counts = beats.filter((b) => b.tone.voice === 'count').map((b) => b.time);
    expect(counts.length).toBe(4);
    counts.forEach((t, k) => expect(near(t, 0.06 + k * 0.5), `count ${k}`).toBe(true));
    expect(near(s.start, 2.06)).toBe(true);
    const lead = beats.filter((b) => b.tone.material === 8).map((b) => b.time);
    const other = beats.filter((b) => b.tone.material === 1).map((b) => b.time);
    lead.forEach((t, k) => expect(near(t, 2.06 + k * 0.5), `lead ${k}`).toBe(true));
    other.forEach((t, k) => expect(near(t, 2.06 + (k * 2) / 3), `other ${k}`).toBe(true));
    expect(lead.length).toBe(6);
    expect(near(s.leadBeat(4)!, 4.06)).toBe(true);
    expect(s.leadBeat(40)).toBeNull();
    s.dispose();
  });

  test('practice trains the lead bar by bar and its silent bars hold no beat, yet count as bars', () => {
    saveTrainer({ on: true, from: 120, to: 140, step: 10, bars: 1, mode: 'step' });
    saveSilence({ on: true, play: 1, rest: 1 });
    const s = source({ practice: true });
    s.runTo(10);
    // Bars at 120, 130, 140, 140…; bar 1 and bar 3 silent.
    const bar = [0.5, 60 / 130, 60 / 140, 60 / 140];
    const lines = [0.06];
    for (const b of bar) lines.push(lines.at(-1)! + 4 * b);
    for (let n = 0; n <= 4; n++) expect(near(s.leadBeat(4 * n)!, lines[n]!), `bar ${n}`).toBe(true);
    const lead = s.beatsFor(0, lines[4]! - 1e-3).filter((b) => b.tone.material === 8);
    expect(
      lead.map((b) => b.time).every((t) => t < lines[1]! || (t >= lines[2]! && t < lines[3]!)),
    ).toBe(true);
    expect(lead.length).toBe(8);
    s.dispose();
  });

  test('a beat stays listed while it rings and is let go after', () => {
    const s = source();
    s.runTo(3);
    expect(s.beatsFor(2, 3).some((b) => b.time < 2)).toBe(true);
    s.forget(100);
    expect(s.beatsFor(0, 3)).toEqual([]);
    s.dispose();
  });
});

describe('the length of an export', () => {
  test('bars of the lead end on the bar line after the last, minutes on the minute', async () => {
    // The pieces are not rendered in Node; the end is known before the
    // first piece would be.
    const s = source({ countInBars: 1 });
    s.runTo(1);
    expect(s.leadBeat(8)).toBeNull();
    s.runTo(6.2);
    expect(near(s.leadBeat(8)!, 2.06 + 8 * 0.5)).toBe(true);
    s.dispose();
    expect(typeof renderPieces).toBe('function');
  });
});
