// What the player does in the real app, recorded from the sound server: a
// ball changed by key goes on from its beat grid, with no strike between
// its beats and no beat moved; a full stage in phase never clips.
import { expect, test } from 'vitest';
import { join } from 'node:path';
import { TITLE, sleep } from '../support/desktop';
import { fitLine } from '../support/fit-line';
import { coarseOnsets, levelOnsets, matchOnsets } from '../support/onsets';
import { organScene, useSoundDesktop, waitForClick } from '../support/sound-desktop';

const RATE = 44100;
const SCENE = organScene();

const desktop = useSoundDesktop();

test('Up three times and Page Up once on a 120 BPM ball: every beat on its grid, the new tempo by the next beat', async () => {
  await desktop.session.seedLocalStorage({ 'metronome.scene.v1': SCENE });
  const file = join(desktop.session.home, 'capture.raw');
  const recording = desktop.pulse.record(file);
  const app = desktop.session.launch([], desktop.pulse.clientEnv);
  const id = await desktop.session.waitForWindow();
  await waitForClick(file);
  await desktop.session.exec('xdotool', ['windowactivate', '--sync', id]);
  await sleep(2000);
  // The first key only selects the ball; the others change it, at moments
  // that fall anywhere between its beats.
  await desktop.session.exec('xdotool', ['key', 'Right']);
  for (const [key, wait] of [
    ['Up', 730],
    ['Up', 310],
    ['Up', 1170],
    ['Prior', 660],
  ] as const) {
    await desktop.session.exec('xdotool', ['key', key]);
    await sleep(wait);
  }
  await sleep(3000);
  await desktop.session.exec('wmctrl', ['-c', TITLE]);
  expect((await app.exited).code).toBe(0);
  const samples = await recording.stop();

  const onsets = levelOnsets(samples, coarseOnsets(samples, 1500, 4000)).slice(1);
  expect(onsets.length).toBeGreaterThanOrEqual(14);
  const intervals = onsets.slice(1).map((o, i) => o - onsets[i]!);
  // Each interval is one beat of 120, 121, 122 or 123 BPM, in that order
  // (two quick keys may land before the same beat): an edit strikes nothing
  // in between and leaves the beats it has given. Whether the interval a
  // key falls in is already one of the new tempo, or only the one after the
  // next beat, the intervals are these in this order, so nothing here says
  // which. One BPM is some 180 samples here; placing clicks of two tones by
  // their level is good to a few.
  const beats = [120, 121, 122, 123].map((bpm) => (60 * RATE) / bpm);
  const kinds = intervals.map((d) => beats.findIndex((b) => Math.abs(d - b) <= 16));
  const report = `intervals: ${intervals.join(' ')}`;
  expect(kinds, report).not.toContain(-1);
  expect(
    kinds.every((k, i) => i === 0 || k >= kinds[i - 1]!),
    report,
  ).toBe(true);
  expect(kinds[0], report).toBe(0);
  expect(kinds[kinds.length - 1], report).toBe(3);
  expect(Math.min(...intervals) / RATE, report).toBeGreaterThan(0.4);
  // The last clicks, of one tone, matched to the sample: 123 BPM. A beat
  // falls between samples and its click starts on one, and matching a click
  // by its whole integer lag can miss by one more, so the tempo is the slope
  // of a line through the clicks, and no click may stray from that line by
  // more than two samples. The slope may be off by what no player hears: a
  // tempo 500 ppm off drifts 30 ms (about the least asynchrony a player
  // notices against a click) from the true one only after a minute. The
  // sound server's resampling alone has put it 25 ppm off.
  const tail = matchOnsets(samples, onsets.slice(-6));
  const { slope, residuals } = fitLine(tail.map((y, x) => [x, y]));
  const fit = `last: ${tail.map((o) => o - tail[0]!).join(' ')}`;
  expect(Math.abs(slope - beats[3]!), fit).toBeLessThan(0.0005 * beats[3]!);
  for (const r of residuals) expect(Math.abs(r), fit).toBeLessThan(2);

  const stored = JSON.parse((await desktop.session.localStorage()).get('metronome.scene.v1')!);
  expect(stored[0]).toMatchObject({ bpm: 123, note: 15, playing: true });
});

// The scene's loudest sample and how many samples stand at full scale,
// over a few bars from its first click on.
async function peakOf(scene: object[]): Promise<{ peak: number; clipped: number }> {
  await desktop.session.seedLocalStorage({
    'metronome.scene.v1': JSON.stringify(scene),
    'metronome.accent.v1': 'ring',
  });
  const file = join(desktop.session.home, 'capture.raw');
  const recording = desktop.pulse.record(file);
  const app = desktop.session.launch([], desktop.pulse.clientEnv);
  await desktop.session.waitForWindow();
  await waitForClick(file);
  await sleep(5000); // a few bars, each opening with its accents at once
  await desktop.session.exec('wmctrl', ['-c', TITLE]);
  expect((await app.exited).code).toBe(0);
  const samples = await recording.stop();
  let peak = 0;
  let clipped = 0;
  for (const x of samples) {
    peak = Math.max(peak, Math.abs(x));
    if (x >= 32767 || x <= -32768) clipped++;
  }
  return { peak, clipped };
}

test('twelve Organ balls in phase, accents together, never reach full scale, and sound louder than one', async () => {
  const organ = (i: number) => ({
    x: (i + 0.5) / 12,
    length: 0.3,
    material: 5,
    note: 8 + i,
    bpm: 120,
    seq: i + 1,
    playing: true,
  });
  const one = await peakOf([organ(0)]);
  const twelve = await peakOf(Array.from({ length: 12 }, (_, i) => organ(i)));
  // Twelve are turned down together where their strikes add up, never
  // below one ball alone: louder by more than 1 dB, the least step in
  // level a listener tells apart; and not one sample at full scale.
  const gainDb = 20 * Math.log10(twelve.peak / one.peak);
  expect(gainDb, `peaks ${one.peak} and ${twelve.peak}`).toBeGreaterThan(1);
  expect(twelve.clipped, `peak ${twelve.peak}`).toBe(0);
});
