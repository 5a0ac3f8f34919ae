// The number on the real page's stage: a stored playing scene with a
// one-bar count-in counts 1 to 4 before its first beat; with "Show the
// count" on, the lead's beats go on 1 to 4, each number at its beat; off,
// the stage shows nothing once the count is over.
import { expect, test } from 'vitest';
import { useDevSite } from '../support/suite';
import { openStagePage } from './stage-support';
import { KEY, restingBalls } from './ui-page';

const site = useDevSite();

interface Seen {
  text: string;
  counting: boolean;
  // Where the lead's beat 0 is, against the stage clock of the frame.
  phase: number | null;
}

// The number on the stage at every frame for `seconds`, with what the
// count-in and the lead's beat clock said at that frame.
async function watch(showCount: boolean, seconds: number): Promise<Seen[]> {
  const ball = { ...restingBalls(1, 0.4)[0]!, bpm: 120, playing: true };
  const page = await openStagePage(site, {
    [KEY.scene]: JSON.stringify([ball]),
    [KEY.countIn]: JSON.stringify({ bars: 1 }),
    [KEY.showCount]: showCount ? '1' : '0',
  });
  try {
    return await page.evaluate(
      (seconds) =>
        new Promise<Seen[]>((done) => {
          const app = (window as any).app;
          const seen: Seen[] = [];
          const until = performance.now() + seconds * 1000;
          const frame = (): void => {
            const s = app.scene.lead()?.play.schedule;
            seen.push({
              text: document.getElementById('count-in')!.textContent ?? '',
              counting: app.countIn.counting,
              phase: s ? s.phase_at(app.frames.displayTime()) : null,
            });
            if (performance.now() < until) requestAnimationFrame(frame);
            else done(seen);
          };
          requestAnimationFrame(frame);
        }),
      seconds,
    );
  } finally {
    await page.context().close();
  }
}

// The texts shown, each once per run of frames that showed it.
const runs = (seen: Seen[]): string[] =>
  seen.map((s) => s.text).filter((t, i, all) => i === 0 || t !== all[i - 1]);

test('counted in, then the count shown: 1 2 3 4 of the count, then 1 2 3 4 of the bar, each on its beat', async () => {
  const seen = await watch(true, 3.6);
  const shown = runs(seen).filter((t) => t !== '');
  expect(shown.slice(0, 8)).toEqual(['1', '2', '3', '4', '1', '2', '3', '4']);
  // The count-in's numbers while it counts, the bar's once the lead sounds.
  const afterCount = seen.filter((s) => !s.counting && s.phase !== null && s.phase >= 0);
  expect(afterCount.length).toBeGreaterThan(30);
  // A frame shows the beat it is in: beat k of the bar from beat k's time
  // on (a frame is 17 ms; the count may be one frame behind its beat).
  const wrong = afterCount.filter((s) => {
    const beat = Math.floor(s.phase! + 1e-9);
    const late = s.phase! - beat < 0.04; // within a frame after the beat
    const ok =
      s.text === String((beat % 4) + 1) || (late && s.text === String(((beat + 3) % 4) + 1));
    return !ok;
  });
  expect(wrong).toEqual([]);
});

test('counted in with the count not shown: the stage shows the count-in only', async () => {
  const seen = await watch(false, 3.2);
  expect(runs(seen).filter((t) => t !== '')).toEqual(['1', '2', '3', '4']);
  expect(seen.filter((s) => !s.counting && s.text !== '')).toEqual([]);
});
