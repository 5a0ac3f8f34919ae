// The MIDI file of a scene from the real program, read back by a MIDI
// reader it does not use itself (npm's midi-file): through the desktop
// file dialog from the Scene tab, and from a terminal with
// `zendula --export x.mid`, which reads the user's stored settings. Its
// tempo map, time signature, tracks, programs, keys and ticks are the
// scene's, worked out here from the balls' tempos and tones.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { parseMidi, type MidiData } from 'midi-file';
import { midiExport } from '../../web/export/midi-export';
import { freshFolder, runZendula } from '../support/command';
import { DesktopSession, TITLE, waitFor } from '../support/desktop';
import { loadCoreForTests } from '../support/stage-fixture';
import { waitForStage } from '../support/stage-shots';

interface Note {
  tick: number;
  key: number;
  velocity: number;
  channel: number;
}

// The file as a player reads it: the tempo track's events, and per ball
// track its program and its notes at their absolute ticks.
function read(bytes: Uint8Array) {
  const midi: MidiData = parseMidi(bytes);
  const tracks = midi.tracks.map((events) => {
    let tick = 0;
    return events.map((e) => ({ e, tick: (tick += e.deltaTime) }));
  });
  const tempos = tracks[0]!.flatMap(({ e, tick }) =>
    e.type === 'setTempo' ? [{ tick, us: e.microsecondsPerBeat }] : [],
  );
  const meter = tracks[0]!.flatMap(({ e }) => (e.type === 'timeSignature' ? [e] : []));
  const notes: Note[][] = tracks
    .slice(1)
    .map((events) =>
      events.flatMap(({ e, tick }) =>
        e.type === 'noteOn' && e.velocity > 0
          ? [{ tick, key: e.noteNumber, velocity: e.velocity, channel: e.channel }]
          : [],
      ),
    );
  const programs = tracks
    .slice(1)
    .map((events) => events.find(({ e }) => e.type === 'programChange')?.e);
  const end = tracks[0]!.at(-1)!.tick;
  return { midi, tempos, meter, notes, programs, end };
}

const range = (n: number): number[] => Array.from({ length: n }, (_, k) => k);

let session: DesktopSession;
beforeAll(async () => {
  await loadCoreForTests();
  session = await DesktopSession.start();
});
afterAll(async () => {
  await session?.stop();
});

describe('a MIDI file through the desktop file dialog', () => {
  // Three against two, each ball with its own tone, so that the window's
  // size, which sets the tones that follow a thread, changes nothing.
  const SCENE = [
    { x: 0.3, length: 0.5, material: 8, note: 12, voicing: 3, bpm: 80, seq: 1 },
    { x: 0.7, length: 0.3, material: 9, note: 14, bpm: 120, seq: 2 },
  ];

  test('the scene on the stage is written as its MIDI file', async () => {
    const file = join(session.home, 'music', 'three-two.mid');
    rmSync(session.storageDir, { recursive: true, force: true });
    await session.seedLocalStorage({
      'metronome.scene.v1': JSON.stringify(SCENE),
      'metronome.musical.v1': '1',
      'metronome.measure.v1': '3',
    });
    mkdirSync(join(session.home, 'music'), { recursive: true });
    const app = session.launch();
    const id = await session.waitForWindow();
    await waitForStage(session, id);
    await session.exec('xdotool', ['windowactivate', '--sync', id]);
    // The menu opens with the Scene tab focused; past each ball's five
    // fields and Clear scene is the field of bars, where 5 is typed, and
    // then Export MIDI….
    const keys = ['shift+Tab', 'Return', ...Array(12).fill('Tab'), 'ctrl+a'];
    await session.exec('xdotool', ['key', '--delay', '100', ...keys]);
    await session.exec('xdotool', ['type', '--delay', '50', '5']);
    await session.exec('xdotool', ['key', '--delay', '100', 'Tab', 'Return']);
    const dialog = await session.waitForWindow('Export MIDI…', 20_000);
    await session.exec('xdotool', ['windowactivate', '--sync', dialog]);
    // The name field holds the proposed name, selected: a whole path typed
    // over it saves there.
    await session.exec('xdotool', ['key', 'ctrl+a']);
    await session.exec('xdotool', ['type', '--delay', '20', file]);
    await session.exec('xdotool', ['key', 'Return']);
    await waitFor('the file written', async () => existsSync(file), 20_000, 100);
    await session.exec('wmctrl', ['-c', TITLE]);
    expect((await app.exited).code).toBe(0);

    const bytes = new Uint8Array(readFileSync(file));
    const { midi, tempos, meter, notes, programs, end } = read(bytes);
    expect(midi.header.format).toBe(1);
    const ppq = midi.header.ticksPerBeat!;
    // 80 BPM throughout, in bars of 3, 5 bars long.
    expect(tempos).toEqual([{ tick: 0, us: 750_000 }]);
    expect(meter).toMatchObject([{ numerator: 3, denominator: 4 }]);
    expect(end).toBe(15 * ppq);
    expect(midi.tracks).toHaveLength(3);
    // The Marimba's E4 major chord (E4 G♯4 B4) on every beat, the bar's
    // first louder; General MIDI's Marimba is program 12.
    expect(programs[0]).toMatchObject({ programNumber: 12 });
    expect(notes[0]!.map((n) => [n.tick, n.key])).toEqual(
      range(15).flatMap((k) => [64, 68, 71].map((key) => [k * ppq, key])),
    );
    const first = notes[0]!.filter((_, i) => i % 3 === 0);
    const plain = first[1]!.velocity;
    expect(first.map((n) => n.velocity > plain)).toEqual(range(15).map((k) => k % 3 === 0));
    // The cowbell on the drum channel, its note the cowbell's (56), at 120
    // against 80: two thirds of a quarter apart, 23 strikes in 11.25 s.
    expect(programs[1]).toBeUndefined();
    expect(notes[1]!.every((n) => n.channel === 9 && n.key === 56)).toBe(true);
    expect(notes[1]!.map((n) => n.tick)).toEqual(range(23).map((k) => (k * 2 * ppq) / 3));
    // And the bytes are the ones the export module makes of that scene.
    const expected = midiExport({
      scene: SCENE,
      bars: 5,
      measure: 3,
      countInBars: 0,
      practice: false,
    });
    expect(Buffer.from(bytes).equals(Buffer.from(expected))).toBe(true);
  });
});

describe('zendula --export x.mid', () => {
  const zendula = (args: string[]) => runZendula(session, args);
  const folder = (name: string) => freshFolder(session, name);

  test('8 bars of a starter set: its path and length printed, the file the set in the stored bars of 3', async () => {
    rmSync(session.storageDir, { recursive: true, force: true });
    await session.seedLocalStorage({ 'metronome.musical.v1': '1', 'metronome.measure.v1': '3' });
    const dir = folder('cli-midi');
    const file = join(dir, 'dvuzvon.mid');
    const ran = await zendula(['--export', file, '--set', 'dvuzvon', '--bars', '8']);
    expect(ran.stderr).toBe('');
    expect(ran.code).toBe(0);
    // The lead, a Bell at 60 BPM: 8 bars of 3 are 24 s.
    expect(ran.stdout).toBe(`${file}\t24.000 s\n`);
    expect(readdirSync(dir)).toEqual(['dvuzvon.mid']);

    const { midi, tempos, meter, notes, programs, end } = read(new Uint8Array(readFileSync(file)));
    expect(midi.header.format).toBe(1);
    const ppq = midi.header.ticksPerBeat!;
    expect(tempos).toEqual([{ tick: 0, us: 1_000_000 }]);
    expect(meter).toMatchObject([{ numerator: 3, denominator: 4 }]);
    expect(end).toBe(24 * ppq);
    // Two bells, Tubular Bells each (program 14) on a channel of its own:
    // G3 on every beat of the lead, and C5 at 84 BPM from half its beat
    // in, each on the tick nearest its time (half a tick, 0.13 ms, far
    // below what a player hears).
    expect(programs.map((p) => p?.type === 'programChange' && p.programNumber)).toEqual([14, 14]);
    expect(new Set(notes.map((n) => n[0]!.channel)).size).toBe(2);
    expect(notes[0]!.map((n) => [n.tick, n.key])).toEqual(range(24).map((k) => [k * ppq, 55]));
    const second = (k: number): number => Math.round(((k + 0.5) * 60 * ppq) / 84);
    expect(notes[1]!.map((n) => [n.tick, n.key])).toEqual(range(34).map((k) => [second(k), 72]));
  });

  // The page is asked first for an unknown set, so its temporary file is
  // there while it looks: it must go too.
  test.each([
    {
      file: 'a.mid',
      args: ['--set', 'no such set'],
      code: 1,
      says: /^zendula: no set named “no such set”\n$/,
    },
    { file: 'a.mid', args: ['--bars', '0'], code: 2, says: /^zendula: bad length: .*\n$/ },
    { file: 'a.midi', args: [], code: 2, says: /^zendula: unknown format of .*a\.midi: .*\n$/ },
    {
      file: 'missing/a.mid',
      args: ['--set', 'metro60'],
      code: 1,
      says: /^zendula: cannot write .*missing\/a\.mid: .*\n$/,
    },
  ])('$file $args: exit $code, one line, no file', async ({ file, args, code, says }) => {
    const dir = folder('bad-midi');
    const ran = await zendula(['--export', join(dir, file), ...args]);
    expect(ran.code).toBe(code);
    expect(ran.stdout).toBe('');
    expect(ran.stderr).toMatch(says);
    expect(readdirSync(dir)).toEqual([]);
  });
});
