// The real app as a neighbour on the desktop's sound server: a start on a
// playing scene, a pull and a resume each sound a first beat as whole and
// on time as every one after it, and at rest it holds no playback stream.
import { expect, test } from 'vitest';
import { copyFileSync, existsSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { TITLE, sleep, waitFor } from '../support/desktop';
import { CAPTURE_RATE } from '../support/pulse';
import { coarseOnsets, peakIndex } from '../support/onsets';
import { markupShown, waitForShot } from '../support/stage-shots';
import { useSoundDesktop, waitForClick } from '../support/sound-desktop';

const desktop = useSoundDesktop('all');

// Playback streams on the private sound server: only the app plays there
// (the recorder is a capture stream).
async function streams(): Promise<number> {
  const out = await desktop.session.exec(
    'pactl',
    ['list', 'sink-inputs', 'short'],
    desktop.pulse.clientEnv,
  );
  return out.split('\n').filter(Boolean).length;
}

// Waits for the streams to go and stay gone for a second; returns how long
// that took from `since` (ms).
async function streamGone(since: number): Promise<number> {
  await waitFor('no playback stream', async () => (await streams()) === 0, 20_000, 100);
  const gone = Date.now() - since;
  await sleep(1000);
  expect(await streams()).toBe(0);
  return gone;
}

// Waits until the recorder is writing: a click before that would be missed.
async function recording(file: string) {
  const recorder = desktop.pulse.record(file);
  await waitFor(
    'the recorder',
    () => existsSync(file) && statSync(file).size > 2 * CAPTURE_RATE,
    10_000,
    50,
  );
  return recorder;
}

// One click's envelope: the loudness of each millisecond of its first 60,
// from just before its onset. A cut attack shows in the first few.
function envelope(samples: Int16Array, onset: number): number[] {
  const ms = CAPTURE_RATE / 1000;
  return Array.from({ length: 62 }, (_, k) => {
    let sum = 0;
    const from = Math.round(onset + (k - 2) * ms);
    for (let i = from; i < from + ms; i++) sum += (samples[i] ?? 0) ** 2;
    return Math.sqrt(sum / ms);
  });
}

function correlation(a: number[], b: number[]): number {
  let ab = 0;
  let aa = 0;
  let bb = 0;
  for (let i = 0; i < a.length; i++) {
    ab += a[i]! * b[i]!;
    aa += a[i]! * a[i]!;
    bb += b[i]! * b[i]!;
  }
  return ab / Math.sqrt(aa * bb);
}

// The first click after a wake against the ones that follow it: the same
// level and the same shape of sound (a cut attack starts loud), and the
// same distance to the next as between the later ones, within a millisecond.
function expectFirstLikeTheRest(samples: Int16Array, label: string): void {
  // An Organ note at a low tone still hums when the next one starts: a
  // click is a rise above a tenth of full scale after 50 ms below it.
  const coarse = coarseOnsets(samples, 3000, 2000).slice(0, 6);
  expect(coarse.length, label).toBeGreaterThanOrEqual(5);
  const [first, ...rest] = coarse;
  const rise = (o: number) => (peakIndex(samples, o, o + 4410) - o) / (CAPTURE_RATE / 1000);
  const peak = (o: number) => Math.abs(samples[peakIndex(samples, o, o + 4410)]!);
  const later = rest.map(peak).sort((a, b) => a - b);
  const typical = later[Math.floor(later.length / 2)]!;
  const firstEnvelope = envelope(samples, first!);
  const similar = rest.map((o) => correlation(firstEnvelope, envelope(samples, o)));
  const report = `${label}: rises ${coarse.map((o) => rise(o).toFixed(1)).join(' ')} ms, peaks ${coarse.map(peak).join(' ')}, first against the rest ${similar.map((c) => c.toFixed(3)).join(' ')}`;
  expect(Math.abs(peak(first!) / typical - 1), report).toBeLessThan(0.1);
  for (const c of similar) expect(c, report).toBeGreaterThan(0.98);
  // On time: the first is as far from the second as every later one from
  // the next. (Where each crosses the threshold: matching waveforms would
  // be thrown by the hum under every click but the first.)
  const intervals = coarse.slice(1).map((o, i) => o - coarse[i]!);
  for (const d of intervals) {
    expect(Math.abs(d - intervals[1]!), `${label}: intervals ${intervals}`).toBeLessThan(
      CAPTURE_RATE / 1000,
    );
  }
}

// First in the file, so that the sound server has played nothing yet: the
// device opens with the app, while the page boots and decodes the
// recordings of the instrument for new balls.
test('a start on a stored playing scene sounds its first beat whole and on time', async () => {
  await desktop.session.seedLocalStorage({
    'metronome.scene.v1': JSON.stringify([
      { x: 0.5, length: 0.22, material: 5, bpm: 120, seq: 1, playing: true },
    ]),
    'metronome.accent.v1': 'off',
  });
  const file = join(desktop.session.home, 'after-start.raw');
  const recorder = desktop.pulse.record(file);
  const app = desktop.session.launch([], desktop.pulse.clientEnv);
  await desktop.session.waitForWindow();
  await waitForClick(file);
  await sleep(3500);
  const samples = await recorder.stop();
  copyFileSync(file, join(tmpdir(), 'zendula-rest-after-start.raw'));
  await desktop.session.exec('wmctrl', ['-c', TITLE]);
  expect((await app.exited).code).toBe(0);
  expectFirstLikeTheRest(samples, 'after the start');
});

test('at rest no stream within 10 s; a pull and a resume wake it for a whole first beat; a pause lets it sleep again', async () => {
  // A silent Organ ball where the default one hangs (short clicks, each
  // its own), and every beat alike: no accents.
  await desktop.session.seedLocalStorage({
    'metronome.scene.v1': JSON.stringify([{ x: 0.5, length: 0.22, material: 5, bpm: 60, seq: 1 }]),
    'metronome.accent.v1': 'off',
  });
  const app = desktop.session.launch([], desktop.pulse.clientEnv);
  const id = await desktop.session.waitForWindow();
  await waitForShot(desktop.session, id, 'the page', markupShown, 60_000);
  await sleep(1000);
  const shown = Date.now();
  await desktop.session.exec('xdotool', ['windowactivate', '--sync', id]);

  // A first start: one silent ball, nothing has sounded.
  expect(await streamGone(shown)).toBeLessThan(10_000);

  // A pull wakes the device; its first beat is as whole as the next ones.
  const firstFile = join(desktop.session.home, 'after-pull.raw');
  let recorder = await recording(firstFile);
  await desktop.session.pullDefaultBall(id);
  await sleep(8000);
  let samples = await recorder.stop();
  copyFileSync(firstFile, join(tmpdir(), 'zendula-rest-after-pull.raw'));
  expectFirstLikeTheRest(samples, 'after the pull');

  // Paused, the last beat has sounded: within 10 s no stream is left.
  await desktop.session.exec('xdotool', ['key', 'space']);
  const paused = Date.now();
  expect(await streamGone(paused)).toBeLessThan(10_000);

  // Resumed, the beats go on, the first of them whole.
  const resumeFile = join(desktop.session.home, 'after-resume.raw');
  recorder = await recording(resumeFile);
  await desktop.session.exec('xdotool', ['key', 'space']);
  await sleep(8000);
  samples = await recorder.stop();
  copyFileSync(resumeFile, join(tmpdir(), 'zendula-rest-after-resume.raw'));
  expectFirstLikeTheRest(samples, 'after the resume');

  await desktop.session.exec('wmctrl', ['-c', TITLE]);
  expect((await app.exited).code).toBe(0);
});
