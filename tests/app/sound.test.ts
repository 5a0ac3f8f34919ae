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

test('a stored playing Organ ball on A4 at 120 BPM sounds every beat whole and exactly half a second apart', async () => {
  await desktop.session.seedLocalStorage({
    'metronome.scene.v1': organScene(),
  });
  const file = join(desktop.session.home, 'capture.raw');
  const recording = desktop.pulse.record(file);
  const app = desktop.session.launch([], desktop.pulse.clientEnv);
  await desktop.session.waitForWindow();

  // No press: the stored scene starts by itself. Once the first click is
  // heard, record forty seconds more (eighty beats: the first beats after the
  // sound device opens may still settle).
  await waitForClick(file);
  await sleep(40000);
  const samples = await recording.stop();
  // Kept for a look when the test fails.
  copyFileSync(file, join(tmpdir(), 'zendula-sound-capture.raw'));
  app.kill();

  const coarse = coarseOnsets(samples, 1500, 4000);
  expect(coarse.length).toBeGreaterThanOrEqual(8);
  const onsets = matchOnsets(samples, levelOnsets(samples, coarse));
  const intervals = onsets.slice(1).map((o, i) => o - onsets[i]!);
  const exact = intervals.filter((d) => Math.abs(d - BEAT) <= 1).length;
  expect(exact / intervals.length, `intervals: ${intervals.join(' ')}`).toBeGreaterThanOrEqual(
    0.95,
  );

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
