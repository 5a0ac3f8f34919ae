// The command line's MIDI file: the job's length, count-in and practice
// reach the file the host is handed, read back by npm's midi-file.
import { parseMidi } from 'midi-file';
import { beforeAll, describe, expect, test } from 'vitest';
import { loadCoreForTests } from '../../tests/support/stage-fixture';
import { initialBallRadius, makeLayout } from '../stage/layout';
import { SILENCE_DEFAULTS, TRAINER_DEFAULTS } from '../stage/practice-plan';
import type { CommandJob } from './command-job';
import { commandMidi } from './command-midi';

beforeAll(loadCoreForTests);

const job = (rest: Partial<CommandJob>): CommandJob => ({
  id: 1,
  source: 'set',
  name: 'x',
  bars: 8,
  minutes: 0,
  countIn: 0,
  practice: false,
  format: 'midi',
  seed: null,
  ...rest,
});

const OPTIONS = {
  layout: makeLayout(1280, 720, initialBallRadius(1280, 720)),
  measure: 4,
  accent: 'soft' as const,
  // Stored as on: only --practice plays it.
  trainer: {
    ...TRAINER_DEFAULTS,
    on: true,
    from: 120,
    to: 150,
    step: 15,
    bars: 2,
    mode: 'step' as const,
  },
  silence: { ...SILENCE_DEFAULTS, on: false },
};
const BALLS = [{ x: 0.5, length: 0.4, material: 8, note: 14, bpm: 120, seq: 1 }];

function read(content: string) {
  const midi = parseMidi(Uint8Array.from(Buffer.from(content, 'base64')));
  const tempos = midi.tracks[0]!.flatMap((e) =>
    e.type === 'setTempo' ? [e.microsecondsPerBeat] : [],
  );
  const notes = midi.tracks.map((t) => t.filter((e) => e.type === 'noteOn').length);
  return { tempos, notes };
}

describe('the MIDI file a command asks for', () => {
  test.each([
    // 8 bars of 4 at 120 BPM.
    { asked: {}, seconds: 16, tempos: [500_000], notes: [0, 32] },
    // A bar of count-in before them, on its own track.
    { asked: { countIn: 1 }, seconds: 18, tempos: [500_000], notes: [0, 4, 32] },
    // Half a minute: 60 beats.
    { asked: { minutes: 0.5 }, seconds: 30, tempos: [500_000], notes: [0, 60] },
    // The stored trainer: 120, 135 and 150 BPM two bars each.
    {
      asked: { bars: 6, practice: true },
      seconds: 4 + (8 * 60) / 135 + 3.2,
      tempos: [500_000, 444_444, 400_000],
      notes: [0, 24],
    },
  ])('$asked', ({ asked, seconds, tempos, notes }) => {
    const message = commandMidi(job({ id: 7, ...asked }), BALLS, OPTIONS);
    expect(message).toMatchObject({ type: 'export-midi', id: 7 });
    // The length printed, to the millisecond it is printed to.
    expect(message.seconds).toBeCloseTo(seconds, 3);
    const file = read(message.content);
    // 135 BPM is no whole number of microseconds a beat: within the one
    // the file can hold.
    file.tempos.forEach((t, k) => expect(Math.abs(t - tempos[k]!)).toBeLessThanOrEqual(1));
    expect(file.tempos).toHaveLength(tempos.length);
    expect(file.notes).toEqual(notes);
  });
});
