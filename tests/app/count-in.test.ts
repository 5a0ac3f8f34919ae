// The count-in in the real app, recorded from the sound server: a stored
// scene paused and resumed by Space with a one-bar count-in is four counts
// of the count's own voice, the first higher, then the scene, every beat
// half a second from the last.
import { expect, test } from 'vitest';
import { join } from 'node:path';
import { TITLE, sleep } from '../support/desktop';
import { levelOnsets, strongestFrequency } from '../support/onsets';
import {
  clicksFrom,
  organScene,
  recordedSoFar,
  useSoundDesktop,
  waitForClick,
} from '../support/sound-desktop';

const RATE = 44100;

const desktop = useSoundDesktop();

test('Space twice with a one-bar count-in: four counts, the first higher, then the scene, every interval 0.5 s within 1 ms', async () => {
  await desktop.session.seedLocalStorage({
    'metronome.scene.v1': organScene(120),
    'metronome.countin.v1': JSON.stringify({ bars: 1 }),
  });
  const file = join(desktop.session.home, 'capture.raw');
  const recording = desktop.pulse.record(file);
  const app = desktop.session.launch([], desktop.pulse.clientEnv);
  const id = await desktop.session.waitForWindow();
  await waitForClick(file);
  await desktop.session.exec('xdotool', ['windowactivate', '--sync', id]);
  await sleep(1500);
  await desktop.session.exec('xdotool', ['key', 'space']);
  // Long enough for the last beat before the pause to die away.
  await sleep(2000);
  const from = recordedSoFar(file);
  await desktop.session.exec('xdotool', ['key', 'space']);
  // Four counts and six beats of the scene.
  const coarse = await clicksFrom(file, from, 10, 20_000);
  await desktop.session.exec('wmctrl', ['-c', TITLE]);
  await app.exited;
  const samples = await recording.stop();
  const onsets = levelOnsets(samples, coarse.slice(0, 10));
  // The count beeps above 1 kHz (its first a fifth higher), the Organ ball
  // sounds its A4: the strongest frequency of each click's first 20 ms.
  const pitch = onsets.map((o) => strongestFrequency(samples, RATE, o, Math.round(0.02 * RATE)));
  const kinds = pitch.map((f) => (f > 1700 ? 'first' : f > 1000 ? 'count' : 'scene'));
  const shown = `clicks: ${kinds.join(' ')}; pitches ${pitch.map(Math.round).join(' ')}`;
  expect(kinds, shown).toEqual([
    'first',
    'count',
    'count',
    'count',
    'scene',
    'scene',
    'scene',
    'scene',
    'scene',
    'scene',
  ]);
  // 1 ms: far below what a player hears as uneven, above the few samples by
  // which the two voices' rises are found apart.
  const beat = RATE / 2;
  const tolerance = RATE / 1000;
  const intervals = onsets.slice(1).map((o, i) => o - onsets[i]!);
  expect(
    intervals.every((d) => Math.abs(d - beat) <= tolerance),
    `intervals ${intervals.join(' ')}`,
  ).toBe(true);
});
