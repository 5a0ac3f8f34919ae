// The real app keeping its rhythm through what a desktop does to a window:
// being dragged through many sizes, and being minimised and then closed.
import { expect, test } from 'vitest';
import { join } from 'node:path';
import { TITLE, sleep, type AppProcess } from '../support/desktop';
import { readCapture } from '../support/pulse';
import { coarseOnsets, levelOnsets, matchOnsets } from '../support/onsets';
import { organScene, useSoundDesktop, waitForClick } from '../support/sound-desktop';

const BEAT = 22050; // 120 BPM at 44,100 samples a second
const SCENE = organScene();

const desktop = useSoundDesktop();

// Starts the app recording what it plays, and returns once it is heard.
async function launchHeard(file: string): Promise<{
  app: AppProcess;
  id: string;
  recording: { stop(): Promise<Int16Array> };
}> {
  const recording = desktop.pulse.record(file);
  const app = desktop.session.launch([], desktop.pulse.clientEnv);
  const id = await desktop.session.waitForWindow();
  await waitForClick(file);
  return { app, id, recording };
}

test('dragging the window through a dozen sizes adds no click and keeps the beat grid to the sample', async () => {
  await desktop.session.seedLocalStorage({ 'metronome.scene.v1': SCENE });
  const file = join(desktop.session.home, 'capture.raw');
  const { app, id, recording } = await launchHeard(file);
  await sleep(3000);
  // As a user dragging an edge: a new size every few tens of milliseconds.
  for (let k = 0; k < 12; k++) {
    await desktop.session.exec('xdotool', [
      'windowsize',
      id,
      String(1280 - 40 * k),
      String(800 - 15 * k),
    ]);
    await sleep(40);
  }
  await sleep(4000);
  const samples = await recording.stop();
  app.kill();

  // The first click may still come while the sound device settles; the
  // resizing starts three seconds later.
  const onsets = matchOnsets(
    samples,
    levelOnsets(samples, coarseOnsets(samples, 1500, 4000)),
  ).slice(1);
  expect(onsets.length).toBeGreaterThanOrEqual(12);
  // Every interval one beat: a restart would add a click and move the grid.
  const intervals = onsets.slice(1).map((o, i) => o - onsets[i]!);
  const off = intervals.filter((d) => Math.abs(d - BEAT) > 1);
  expect(off, `intervals: ${intervals.join(' ')}`).toEqual([]);
});

test('a window minimised and then closed starts playing next time, with its scene unchanged', async () => {
  await desktop.session.seedLocalStorage({ 'metronome.scene.v1': SCENE });
  const file = join(desktop.session.home, 'capture.raw');
  const first = await launchHeard(file);
  await sleep(1000);

  await desktop.session.exec('xdotool', ['windowminimize', '--sync', first.id]);
  // Hidden, the stage pauses itself: the clicks stop.
  const heardBefore = coarseOnsets(readCapture(file), 1500, 4000).length;
  await sleep(2500);
  const quiet = coarseOnsets(readCapture(file), 1500, 4000).length;
  await sleep(1500);
  expect(coarseOnsets(readCapture(file), 1500, 4000).length).toBe(quiet);
  expect(quiet).toBeLessThanOrEqual(heardBefore + 1);

  const sceneBefore = (await desktop.session.localStorage()).get('metronome.scene.v1');
  await desktop.session.exec('wmctrl', ['-c', TITLE]);
  expect((await first.app.exited).code).toBe(0);
  await first.recording.stop();
  const stored = await desktop.session.localStorage();
  expect(stored.get('metronome.paused.v1') ?? '0').toBe('0');
  expect(stored.get('metronome.scene.v1')).toBe(sceneBefore);

  // The next start plays by itself.
  const again = join(desktop.session.home, 'again.raw');
  const second = await launchHeard(again);
  second.app.kill();
  await second.recording.stop();
});
