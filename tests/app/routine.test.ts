// A routine in the real app, recorded from the sound server: two stored
// schemes of one Organ ball each, told apart by tone, in a stored routine
// of two bars each with a one-bar count-in, started from its card in the
// Schemes tab by keyboard. Heard: the count, the first scheme's two bars,
// the count, the second's two bars, then nothing.
import { expect, test } from 'vitest';
import { join } from 'node:path';
import { TITLE, waitFor } from '../support/desktop';
import { levelOnsets, strongestFrequency } from '../support/onsets';
import { readCapture } from '../support/pulse';
import { heardClicks, recordedSoFar, useSoundDesktop } from '../support/sound-desktop';
import { ballCentre, waitForShot } from '../support/stage-shots';

const RATE = 44100;

const desktop = useSoundDesktop();

// The Schemes tab's stops from its tab to the routine's Play button, for
// the two schemes and the routine below. With the desktop host the file
// row and Export… are there, and each scheme's card has its tick for a
// file of schemes.
const TO_PLAY = [
  ...['name', 'Save'],
  ...['Export schemes…', 'Import…', 'Export…'],
  ...['High: tick', 'Open', 'Rename', '×'],
  ...['Low: tick', 'Open', 'Rename', '×'],
  'New routine',
  ...['item 1: scheme', 'length', 'unit', '↓', '×'],
  ...['item 2: scheme', 'length', 'unit', '↑', '×'],
  ...['Add a scheme', 'around again', 'Play'],
];

// One Organ ball at 120 BPM on tone `note`.
const scheme = (name: string, note: number) => ({
  name,
  presets: [],
  balls: [{ x: 0.5, length: 0.3, material: 5, note, bpm: 120, seq: 1, playing: true }],
  savedAt: 0,
});

test('a stored routine of two stored schemes plays each for its bars, in order, after the count', async () => {
  await desktop.session.seedLocalStorage({
    // The stage at rest, so that the routine's sound is all there is.
    'metronome.paused.v1': '1',
    'metronome.configs.v1': JSON.stringify([scheme('High', 14), scheme('Low', 12)]),
    'metronome.routines.v1': JSON.stringify([
      {
        name: 'Two',
        loop: false,
        items: [
          { scheme: 'High', bars: 2 },
          { scheme: 'Low', bars: 2 },
        ],
      },
    ]),
    'metronome.countin.v1': JSON.stringify({ bars: 1 }),
  });
  const file = join(desktop.session.home, 'capture.raw');
  const recording = desktop.pulse.record(file);
  const app = desktop.session.launch([], desktop.pulse.clientEnv);
  const id = await desktop.session.waitForWindow();
  await desktop.session.exec('xdotool', ['windowactivate', '--sync', id]);
  // The default ball drawn: the page has booted. The ≡ button (42 px
  // square, 14 px from the top right corner of the 1280 × 800 window) opens
  // the menu on the Scene tab, focused, its backdrop darkening the stage;
  // three tabs on is Schemes, where Tab goes through its stops to the
  // routine's Play button.
  await waitForShot(desktop.session, id, 'the stage', (shot) => !!ballCentre(shot));
  await desktop.session.exec('xdotool', ['mousemove', '--window', id, '1245', '35', 'click', '1']);
  await waitForShot(desktop.session, id, 'the menu over the stage', (shot) => !ballCentre(shot));
  await desktop.session.exec('xdotool', ['key', '--delay', '150', 'Right', 'Right', 'Right']);
  await desktop.session.exec('xdotool', [
    'key',
    '--delay',
    '100',
    ...TO_PLAY.map(() => 'Tab'),
    'space',
  ]);
  // Four counts, eight beats, four counts, eight beats.
  await waitFor(
    'the routine heard',
    () => heardClicks(readCapture(file)).length >= 24,
    60_000,
    500,
  );
  // Two seconds more: the routine has ended and the stage is silent.
  const last = heardClicks(readCapture(file))[23]!;
  await waitFor('two seconds after', () => recordedSoFar(file) >= last + 2.5 * RATE, 20_000, 250);
  await desktop.session.exec('wmctrl', ['-c', TITLE]);
  await app.exited;
  const samples = await recording.stop();
  const onsets = levelOnsets(samples, heardClicks(samples));
  // The count beeps above 1 kHz; High sounds A4 (440 Hz), Low E4 (330 Hz).
  const kinds = onsets.map((o) => {
    const f = strongestFrequency(samples, RATE, o, Math.round(0.02 * RATE));
    return f > 1000 ? 'count' : f > 385 ? 'High' : 'Low';
  });
  const runs: [string, number][] = [];
  for (const k of kinds) {
    const r = runs[runs.length - 1];
    if (r && r[0] === k) r[1]++;
    else runs.push([k, 1]);
  }
  const shown = runs.map(([k, n]) => `${k} ×${n}`).join(', ');
  expect(runs, shown).toEqual([
    ['count', 4],
    ['High', 8],
    ['count', 4],
    ['Low', 8],
  ]);
  // All on one grid of half seconds: the next count is laid from the first
  // beat after the last bar. 1 ms is far below what a player hears as uneven.
  const intervals = onsets.slice(1).map((o, i) => o - onsets[i]!);
  expect(
    intervals.every((d) => Math.abs(d - RATE / 2) <= RATE / 1000),
    `intervals ${intervals.join(' ')}`,
  ).toBe(true);
}, 180_000);
