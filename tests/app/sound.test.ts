// The real app playing a stored scene into a private sound server: every
// click heard whole, on its sample, at its pitch, without a press.
import { expect, test } from 'vitest';
import { copyFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { sleep } from '../support/desktop';
import { CAPTURE_RATE } from '../support/pulse';
import {
  coarseOnsets,
  levelOnsets,
  matchOnsets,
  peakIndex,
  strongestFrequency,
} from '../support/onsets';
import { organScene, useSoundDesktop, waitForClick } from '../support/sound-desktop';

const BEAT = 22050; // 120 BPM at 44,100 samples a second

const desktop = useSoundDesktop('all');

// Records the stored scene from its first click on for forty seconds more
// (eighty beats: the first beats after the sound device opens may still
// settle), with no press: the stored scene starts by itself.
async function recordScene(scene: string, keep: string): Promise<Int16Array> {
  await desktop.session.seedLocalStorage({ 'metronome.scene.v1': scene });
  const file = join(desktop.session.home, 'capture.raw');
  const recording = desktop.pulse.record(file);
  const app = desktop.session.launch([], desktop.pulse.clientEnv);
  await desktop.session.waitForWindow();
  await waitForClick(file);
  await sleep(40000);
  const samples = await recording.stop();
  // Kept for a look when the test fails.
  copyFileSync(file, join(tmpdir(), keep));
  app.kill();
  return samples;
}

// Every click found to the sample; 95 % of the intervals must be exactly a
// beat to the sample (the first beats after the device wakes may settle).
function exactBeats(samples: Int16Array): number[] {
  const coarse = coarseOnsets(samples, 1500, 4000);
  expect(coarse.length).toBeGreaterThanOrEqual(8);
  const onsets = matchOnsets(samples, levelOnsets(samples, coarse));
  const intervals = onsets.slice(1).map((o, i) => o - onsets[i]!);
  const exact = intervals.filter((d) => Math.abs(d - BEAT) <= 1).length;
  expect(exact / intervals.length, `intervals: ${intervals.join(' ')}`).toBeGreaterThanOrEqual(
    0.95,
  );
  return onsets;
}

test('a stored playing Organ ball on A4 at 120 BPM sounds every beat whole and exactly half a second apart', async () => {
  const samples = await recordScene(organScene(), 'zendula-sound-capture.raw');
  const onsets = exactBeats(samples);

  // The attack is there: like the note rendered offline, each click peaks
  // as its partials finish their 10 ms rise, not at its onset (a cut attack
  // starts loud). The sound device's first second may still cut one click.
  const rises = onsets.map((o) => (peakIndex(samples, o, o + 4410) - o) / (CAPTURE_RATE / 1000));
  const whole = rises.filter((ms) => ms > 5 && ms < 15).length;
  expect(
    whole / rises.length,
    `peaks after onset (ms): ${rises.map((ms) => ms.toFixed(1)).join(' ')}`,
  ).toBeGreaterThanOrEqual(0.95);

  const hz = strongestFrequency(samples, CAPTURE_RATE, onsets[2]!, 8192, 100, 2000, 2);
  expect(Math.abs(hz - 440) / 440).toBeLessThan(0.01);
});

// Two loud balls striking together add up past the limiter's knee, so the
// mixer turns them down together on a gain curve laid ahead of the strikes;
// the curve must leave every beat where it was.
test('two Organ balls striking together at 120 BPM, turned down together, still sound every beat exactly half a second apart', async () => {
  const scene = JSON.stringify([
    { x: 0.35, length: 0.3, material: 5, note: 14, bpm: 120, seq: 1, playing: true },
    { x: 0.65, length: 0.3, material: 5, note: 21, bpm: 120, seq: 2, playing: true },
  ]);
  const samples = await recordScene(scene, 'zendula-sound-two-capture.raw');
  exactBeats(samples);
});
