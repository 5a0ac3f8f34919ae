// Practice in the real app, recorded from the sound server: a stored scene
// with practice on starts practising at once, its ball's first beat being
// bar 1; the trainer's bars and the silent bars come out to the sample.
import { expect, test } from 'vitest';
import { join } from 'node:path';
import { TITLE, sleep } from '../support/desktop';
import { coarseOnsets, levelOnsets, matchOnsets } from '../support/onsets';
import { organScene, useSoundDesktop, waitForClick } from '../support/sound-desktop';

const RATE = 44100;

const desktop = useSoundDesktop();

// Starts the app on a stored scene and practice, records `seconds` from its
// first click, closes it and returns the intervals between its clicks in
// samples. The first click may come while the sound device settles, so it
// is left out.
async function recordIntervals(stored: Record<string, string>, seconds: number): Promise<number[]> {
  await desktop.session.seedLocalStorage(stored);
  const file = join(desktop.session.home, 'capture.raw');
  const recording = desktop.pulse.record(file);
  const app = desktop.session.launch([], desktop.pulse.clientEnv);
  await desktop.session.waitForWindow();
  await waitForClick(file);
  await sleep(seconds * 1000);
  await desktop.session.exec('wmctrl', ['-c', TITLE]);
  await app.exited;
  const samples = await recording.stop();
  const onsets = matchOnsets(
    samples,
    levelOnsets(samples, coarseOnsets(samples, 1500, 4000)),
  ).slice(1);
  return onsets.slice(1).map((o, i) => o - onsets[i]!);
}

test('a stored Organ ball at 100 BPM with the trainer 100 to 120 by 5 every bar plays bars of 0.6, 0.5714, 0.5455, 0.5217 s, then 0.5 s', async () => {
  const intervals = await recordIntervals(
    {
      'metronome.scene.v1': organScene(100),
      'metronome.trainer.v1': JSON.stringify({
        on: true,
        from: 100,
        to: 120,
        step: 5,
        bars: 1,
        mode: 'step',
      }),
    },
    14,
  );
  // Each interval is the beat of one of the trainer's tempos, within 1 ms.
  const tempos = [100, 105, 110, 115, 120];
  const tolerance = RATE / 1000;
  const tempoOf = intervals.map((d) => {
    const tempo = tempos.find((t) => Math.abs(d - (60 / t) * RATE) <= tolerance);
    return tempo ?? `${d} samples`;
  });
  const shown = `tempos of the intervals: ${tempoOf.join(' ')}`;
  expect(
    tempoOf.every((t) => typeof t === 'number'),
    shown,
  ).toBe(true);
  // In order: what is heard of bar 1 at 100 (the first click is left out,
  // and the sound device may still swallow one while it starts), a whole
  // bar of four beats at each step, and 120 from then on.
  const runs: [number, number][] = [];
  for (const t of tempoOf as number[]) {
    const last = runs[runs.length - 1];
    if (last && last[0] === t) last[1]++;
    else runs.push([t, 1]);
  }
  expect(
    runs.map(([t]) => t),
    shown,
  ).toEqual(tempos);
  expect(runs[0]![1], shown).toBeLessThanOrEqual(3);
  expect(
    runs.slice(1, 4).map(([, n]) => n),
    shown,
  ).toEqual([4, 4, 4]);
  expect(runs[4]![1], shown).toBeGreaterThanOrEqual(8);
});

test('silent bars, 2 played and 1 silent, at 120 BPM: exactly one bar of silence after every two', async () => {
  const intervals = await recordIntervals(
    {
      'metronome.scene.v1': organScene(120),
      'metronome.silence.v1': JSON.stringify({ on: true, play: 2, rest: 1 }),
    },
    14,
  );
  const beat = RATE / 2;
  // Within the played bars one beat apart; across a silent bar five beats
  // (its own four and the beat before it), to the sample.
  const kinds = intervals.map((d) =>
    Math.abs(d - beat) <= 1 ? 'beat' : Math.abs(d - 5 * beat) <= 1 ? 'silent bar' : `${d}`,
  );
  const shown = kinds.join(', ');
  expect(
    kinds.every((k) => k === 'beat' || k === 'silent bar'),
    shown,
  ).toBe(true);
  const gaps = kinds.flatMap((k, i) => (k === 'silent bar' ? [i] : []));
  expect(gaps.length, shown).toBeGreaterThanOrEqual(2);
  // Two bars of eight clicks between one silent bar and the next.
  gaps.slice(1).forEach((g, i) => expect(g - gaps[i]!, shown).toBe(8));
  // The first silence comes after bar 2 of the ball's first beat.
  expect(gaps[0], shown).toBeLessThanOrEqual(7);
});
