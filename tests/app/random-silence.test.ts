// Random silence in the real app, recorded from the sound server: a stored
// scene with a one-bar count-in and half its bars left out by chance. The
// count, never silenced, lays the grid; every bar after it is heard whole
// or not at all.
import { expect, test } from 'vitest';
import { join } from 'node:path';
import { TITLE, waitFor } from '../support/desktop';
import { levelOnsets, strongestFrequency } from '../support/onsets';
import { readCapture } from '../support/pulse';
import {
  heardClicks,
  organScene,
  recordedSoFar,
  useSoundDesktop,
  waitForClick,
} from '../support/sound-desktop';

const RATE = 44100;
const BARS = 40;

const desktop = useSoundDesktop();

test(`random silence at 50 % per bar over ${BARS} bars: every silent stretch whole bars, between 10 and 30 of them`, async () => {
  await desktop.session.seedLocalStorage({
    'metronome.scene.v1': organScene(120),
    'metronome.countin.v1': JSON.stringify({ bars: 1 }),
    'metronome.mute.v1': JSON.stringify({
      on: true,
      chance: 50,
      to: 50,
      minutes: 0,
      unit: 'bar',
      each: false,
      hide: false,
    }),
  });
  const file = join(desktop.session.home, 'capture.raw');
  const recording = desktop.pulse.record(file);
  const app = desktop.session.launch([], desktop.pulse.clientEnv);
  await desktop.session.waitForWindow();
  // The program starts on the playing scene with the count.
  await waitForClick(file, 'the count');
  const first = heardClicks(readCapture(file))[0]!;
  // The count's bar, the forty bars of 2 s and one more to be sure of the last.
  const until = first + (2 + 2 * BARS + 2) * RATE;
  await waitFor(`${BARS} bars recorded`, () => recordedSoFar(file) >= until, 150_000, 1000);
  await desktop.session.exec('wmctrl', ['-c', TITLE]);
  await app.exited;
  const samples = await recording.stop();
  const onsets = levelOnsets(samples, heardClicks(samples));
  // The count beeps above 1 kHz, the Organ ball sounds its A4.
  const isCount = onsets.map(
    (o) => strongestFrequency(samples, RATE, o, Math.round(0.02 * RATE)) > 1000,
  );
  const lastCount = isCount.lastIndexOf(true);
  expect(lastCount, 'the count heard').toBeGreaterThanOrEqual(1);
  expect(isCount.slice(lastCount + 1).includes(true), 'a count after the scene began').toBe(false);

  // Each click's beat on the count's grid (the last count is beat -1), found
  // interval by interval so that the clocks' slow drift does not add up; an
  // interval off a whole number of beats by more than 1 ms (what a player
  // hears as uneven) is a beat out of place.
  const beat = RATE / 2;
  const beats: number[] = [];
  let at = -1;
  for (let i = lastCount + 1; i < onsets.length; i++) {
    const d = onsets[i]! - onsets[i - 1]!;
    const n = Math.round(d / beat);
    expect(Math.abs(d - n * beat), `click ${i}: ${d} samples after the last`).toBeLessThanOrEqual(
      RATE / 1000,
    );
    at += n;
    beats.push(at);
  }
  const heardInBar = Array.from({ length: BARS }, (_, b) =>
    beats.filter((k) => Math.floor(k / 4) === b),
  );
  const shown = heardInBar.map((b) => b.length).join(' ');
  // A bar is heard with all four of its beats or not at all.
  expect(
    heardInBar.every((b) => b.length === 0 || b.length === 4),
    `beats heard per bar: ${shown}`,
  ).toBe(true);
  // At one in two, 10 to 30 silent bars of 40: outside that, by chance, one run
  // in fifteen hundred.
  const silent = heardInBar.filter((b) => b.length === 0).length;
  expect(silent, `beats heard per bar: ${shown}`).toBeGreaterThanOrEqual(10);
  expect(silent, `beats heard per bar: ${shown}`).toBeLessThanOrEqual(30);
}, 240_000);
