// What a tempo key does at once in the real app, heard from the sound
// server: a ball at rest that was never given a tempo starts swinging and
// sounding, and a slow ball raised to a fast tempo plays the new one from
// the next beat of its grid, not after what is left of a long old beat.
import { describe, expect, test } from 'vitest';
import { join } from 'node:path';
import { TITLE, sleep, type AppProcess } from '../support/desktop';
import { levelOnsets } from '../support/onsets';
import { CAPTURE_RATE as RATE, readCapture } from '../support/pulse';
import {
  clicksFrom,
  heardClicks,
  organScene,
  recordedSoFar,
  useSoundDesktop,
  waitForClick,
} from '../support/sound-desktop';
import { organPixel, waitForStage } from '../support/stage-shots';

interface StoredBall {
  bpm?: number;
  playing?: boolean;
}

// A fresh profile for every test: no tempo was ever used in it.
const desktop = useSoundDesktop();

// Starts the app on a stored scene, recording what it plays.
async function start(scene: string) {
  await desktop.session.seedLocalStorage({ 'metronome.scene.v1': scene });
  const file = join(desktop.session.home, 'capture.raw');
  const recording = desktop.pulse.record(file);
  const app = desktop.session.launch([], desktop.pulse.clientEnv);
  const id = await desktop.session.waitForWindow();
  return { file, recording, app, id };
}

// Closes the app as a user does, and returns its one ball as stored then.
async function close(app: AppProcess): Promise<StoredBall | undefined> {
  await desktop.session.exec('wmctrl', ['-c', TITLE]);
  expect((await app.exited).code).toBe(0);
  const stored = (await desktop.session.localStorage()).get('metronome.scene.v1');
  return (JSON.parse(stored ?? '[]') as StoredBall[])[0];
}

// Seconds from the sample `from` to each click, for the reports.
const secondsFrom = (from: number, clicks: number[]): string =>
  clicks.length ? clicks.map((o) => ((o - from) / RATE).toFixed(3)).join(' ') : 'none';

describe('A resting ball started by a tempo key', () => {
  // A ball placed and never pulled: stored without a tempo, or with the
  // floor tempo of a thread hanging straight down, as the stage holds it.
  const resting = { x: 0.5, length: 0.3, material: 5, note: 14, seq: 1 };
  test.each([
    { key: 'Up', what: 'stored without a tempo', ball: resting },
    { key: 'shift+Up', what: 'stored at the floor tempo', ball: { ...resting, bpm: 1 } },
  ])(
    '$key on a ball $what: it swings and sounds at once, at its stored tempo',
    async ({ key, ball }) => {
      const { file, recording, app, id } = await start(JSON.stringify([ball]));
      await waitForStage(desktop.session, id, organPixel);
      await desktop.session.exec('xdotool', ['windowactivate', '--sync', id]);
      // A few seconds after the start, as a player reaches for the keys: with
      // nothing sounding, the sound device has gone to rest by then.
      await sleep(4000);
      await desktop.session.exec('xdotool', ['key', 'Right']); // selects the ball
      await desktop.session.exec('xdotool', ['key', key]);
      const pressed = recordedSoFar(file);
      await clicksFrom(file, pressed, 5, 10_000);
      const stored = await close(app);
      const samples = await recording.stop();

      const clicks = levelOnsets(
        samples,
        heardClicks(samples).filter((o) => o >= pressed),
      );
      const report = `clicks ${secondsFrom(pressed, clicks)} s after the key; stored ${JSON.stringify(stored)}`;
      // Two seconds: the ball starts at once, and the device it wakes opens
      // well within that; a player who hears nothing for longer presses again.
      expect(clicks.length, report).toBeGreaterThanOrEqual(5);
      expect((clicks[0]! - pressed) / RATE, report).toBeLessThan(2);
      // It plays what a ball added by key gets: in a profile that never used
      // a tempo, 60 BPM, which the key may step once.
      expect(stored?.playing, report).toBe(true);
      expect(stored!.bpm, report).toBeGreaterThanOrEqual(60);
      expect(stored!.bpm, report).toBeLessThanOrEqual(70);
      const beat = (60 * RATE) / stored!.bpm!;
      const intervals = clicks.slice(1).map((o, i) => o - clicks[i]!);
      const heard = `${report}; intervals ${intervals.join(' ')} for a beat of ${beat.toFixed(1)}`;
      // A start that stumbles by some 10 ms is heard as uneven; the beats
      // after it are the ball's grid, which clicks of one tone place to a few
      // samples, so a millisecond is plenty (one BPM here is 12 to 16 ms a beat).
      expect(Math.abs(intervals[0]! - beat), heard).toBeLessThan(0.01 * RATE);
      for (const d of intervals.slice(1))
        expect(Math.abs(d - beat), heard).toBeLessThan(0.001 * RATE);
    },
  );
});

test('A slow ball raised to a fast tempo plays the new tempo at once', async () => {
  const { file, recording, app, id } = await start(organScene(2));
  await waitForClick(file);
  await desktop.session.exec('xdotool', ['windowactivate', '--sync', id]);
  await desktop.session.exec('xdotool', ['key', 'Right']); // selects the ball
  // Some 4 s into its 30 s beat, five big steps: 12, 22, 32, 42, 52 BPM.
  const first = heardClicks(readCapture(file))[0]!;
  await sleep(Math.max(0, 4000 - (1000 * (recordedSoFar(file) - first)) / RATE));
  await desktop.session.exec('xdotool', ['key', ...Array<string>(5).fill('shift+Up')]);
  const pressed = recordedSoFar(file);
  // Five beats of the new tempo come within 6 s; the wait runs on to the
  // old tempo's next beat, 26 s on, so that a failure says when it came.
  await clicksFrom(file, pressed, 5, 30_000);
  const stored = await close(app);
  const samples = await recording.stop();

  const clicks = levelOnsets(samples, heardClicks(samples));
  const before = clicks.filter((o) => o < pressed);
  const after = clicks.filter((o) => o >= pressed);
  const last = before[before.length - 1]!;
  const beat = (60 * RATE) / 52;
  const report =
    `clicks ${secondsFrom(pressed, after)} s after the keys, ` +
    `${after.map((o) => ((o - last) / beat).toFixed(3)).join(' ')} beats of 52 BPM after the click before them`;
  expect(stored, report).toMatchObject({ bpm: 52, playing: true });
  expect(before, report).toHaveLength(1);
  // At most one beat of the new tempo (1.154 s) after the change, and the
  // keys themselves take a few tens of ms to reach the page and be heard.
  expect(after.length, report).toBeGreaterThan(0);
  expect((after[0]! - pressed) / RATE, report).toBeLessThan(1.2);
  expect(after.length, report).toBeGreaterThanOrEqual(5);
  // On the new tempo's grid laid from the click before the keys, so that
  // the change moves no beat off the ball's rhythm: a beat 10 ms off its
  // place is about what a listener hears against a steady pulse; 3 ms
  // covers placing the two clicks on the recording.
  const k = Math.round((after[0]! - last) / beat);
  expect(Math.abs(after[0]! - (last + k * beat)), report).toBeLessThan(0.003 * RATE);
  // And on at the new tempo, every beat one of 52 BPM to the millisecond
  // (one BPM here is 22 ms a beat).
  const intervals = after.slice(1).map((o, i) => o - after[i]!);
  for (const d of intervals) {
    expect(Math.abs(d - beat), `${report}; intervals ${intervals.join(' ')}`).toBeLessThan(
      0.001 * RATE,
    );
  }
});
