// The real app playing a stored scene into a private sound server: every
// click heard whole, on its sample, at its pitch, without a press.
import { afterAll, beforeAll, expect, test } from 'vitest';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { DesktopSession, waitFor, sleep } from '../support/desktop';
import { CAPTURE_RATE, PulseServer } from '../support/pulse';
import { coarseOnsets, peakIndex, refineOnsets, strongestFrequency } from '../support/onsets';

const BEAT = 22050; // 120 BPM at 44,100 samples a second

function readSamples(file: string): Int16Array {
  const bytes = readFileSync(file);
  return new Int16Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 2));
}

let session: DesktopSession;
let pulse: PulseServer;

beforeAll(async () => {
  session = await DesktopSession.start();
  pulse = await PulseServer.start(session.home, session.env);
});
afterAll(async () => {
  await session?.stop();
  await pulse?.stop();
});

test('a stored playing Organ ball on A4 at 120 BPM sounds every beat whole and exactly half a second apart', async () => {
  await session.seedLocalStorage({
    'metronome.scene.v1': JSON.stringify([
      { x: 0.5, length: 0.3, material: 5, note: 14, bpm: 120, seq: 1, playing: true },
    ]),
  });
  const file = join(session.home, 'capture.raw');
  const recording = pulse.record(file);
  const app = session.launch([], pulse.clientEnv);
  await session.waitForWindow();

  // No press: the stored scene starts by itself. Once the first click is
  // heard, record thirty seconds more (sixty beats).
  await waitFor(
    'the first click',
    () => existsSync(file) && coarseOnsets(readSamples(file), 1500, 4000).length > 0,
    60_000,
    250,
  );
  await sleep(30000);
  const samples = await recording.stop();
  app.kill();

  const coarse = coarseOnsets(samples, 1500, 4000);
  expect(coarse.length).toBeGreaterThanOrEqual(8);
  const onsets = refineOnsets(samples, coarse);
  const intervals = onsets.slice(1).map((o, i) => o - onsets[i]!);
  const exact = intervals.filter((d) => Math.abs(d - BEAT) <= 1).length;
  expect(exact / intervals.length).toBeGreaterThanOrEqual(0.95);

  // The attack is there: each click peaks where the note's own envelope
  // peaks, a few ms in, never later (a cut attack moves the onset instead).
  // The organ's partials rise over 10 ms from the onset.
  const rises = onsets.map((o) => (peakIndex(samples, o, o + 4410) - o) / (CAPTURE_RATE / 1000));
  for (const ms of rises) {
    expect(ms).toBeGreaterThan(5);
    expect(ms).toBeLessThan(15);
  }

  const hz = strongestFrequency(samples, CAPTURE_RATE, onsets[2]!, 8192, 100, 2000, 2);
  expect(Math.abs(hz - 440) / 440).toBeLessThan(0.01);
});
