// The count-in as heard: the real stage, playback and count-in on an
// offline context. One bar at 120 BPM in 4/4 is four counts half a second
// apart, the first higher, and then the scene's beats on the same grid:
// whether the scene starts after it or is resumed after a pause.
import { expect, test } from 'vitest';
import { importModules } from '../support/inpage';
import { RATE, useAudioSite } from './audio-support';

const shared = useAudioSite();

// The count's two pitches (see the count's voice plan) and the ball's.
const COUNT = 1318.5;
const COUNT_FIRST = COUNT * 1.5;
const BALL = 440;

interface Heard {
  onsets: number[];
  // Per onset: amplitude of the count's first pitch, its other pitch and the ball's.
  pitches: { first: number; other: number; ball: number }[];
}

// Renders a wood ball at 120 BPM (its synthesised row) with a one-bar
// count-in. `resumeAt` null: the count-in starts the ball (a scene starting
// by itself); else the ball starts at once, is paused at `pauseAt` and
// resumed through the count-in at `resumeAt`. The render plays the part of
// the timers: every 25 ms the count-in looks at the clock and the engine ticks.
async function renderCount(run: {
  seconds: number;
  pauseAt: number | null;
  resumeAt: number | null;
}): Promise<Heard> {
  const page = await shared.site.page();
  await importModules(page, {
    scenes: '/tests/browser/scene-page.ts',
    count: '/web/playback/count-in.ts',
  });
  return page.evaluate(
    async ({ run, pitches }) => {
      const { audio: A, scenes: T, count: C } = (window as any).mods;
      await A.loadCore();
      let countIn: any = null;
      const { ctx, engine, scene, playback } = T.offlineStage(run.seconds, {
        silentAt: (t: number, s: unknown) =>
          countIn !== null && !countIn.owns(s) && countIn.silentAt(t, s),
      });
      countIn = new C.CountIn(scene, playback, engine, { measure: () => 4, startTimer: false });
      countIn.setBars(1);
      const ball = scene.create(640, 200, { material: 0 });
      scene.add(ball);
      scene.edit(ball, { bpm: 120 });
      await engine.prepare(0);
      const tone = { material: 0, fundamental: pitches.ball, intervals: [0] };
      if (run.resumeAt === null) countIn.startAll([ball]);
      else playback.start(ball);
      engine.setTone(ball.play.schedule, tone);
      const data: Float32Array = await A.renderStepped(ctx, (_k: number, now: number) => {
        if (run.pauseAt !== null && Math.abs(now - run.pauseAt) < 0.01) playback.pause();
        if (run.resumeAt !== null && Math.abs(now - run.resumeAt) < 0.01) countIn.resume();
        countIn.poll();
        engine.tick();
      });
      const onsets: number[] = A.onsets(data, 1e-4, 0.05);
      // 20 ms from each onset: the strike's pitch, before the next.
      const at = (f: number, o: number) => A.amplitudeAt(data, f, o, Math.round(0.02 * A.RATE));
      return {
        onsets,
        pitches: onsets.map((o) => ({
          first: at(pitches.first, o),
          other: at(pitches.other, o),
          ball: at(pitches.ball, o),
        })),
      };
    },
    { run, pitches: { first: COUNT_FIRST, other: COUNT, ball: BALL } },
  );
}

// Each onset is a count (the first of them higher) or a ball's beat.
function kinds(heard: Heard): string[] {
  return heard.pitches.map((p) =>
    p.ball > Math.max(p.first, p.other) ? 'ball' : p.first > p.other ? 'first' : 'count',
  );
}

// Every interval within one sample of its place on the grid: a listener
// hears nothing of that, and it is what the beat clock allows.
const ONE_SAMPLE = 1;

test('a scene starting by itself: four counts from 0.06 s, the first higher, then its beats on their grid', async () => {
  const heard = await renderCount({ seconds: 4, pauseAt: null, resumeAt: null });
  const expected = Array.from({ length: 8 }, (_, k) => 0.06 + 0.5 * k);
  expect(kinds(heard)).toEqual([
    'first',
    'count',
    'count',
    'count',
    'ball',
    'ball',
    'ball',
    'ball',
  ]);
  expect(heard.onsets).toHaveLength(expected.length);
  heard.onsets.forEach((frame, i) =>
    expect(Math.abs(frame - expected[i]! * RATE), `strike ${i}`).toBeLessThanOrEqual(ONE_SAMPLE),
  );
});

test('resumed after a pause: four counts, then the scene’s next beat one beat after the last, on its grid', async () => {
  // Beats at 0.06, 0.56, 1.06; paused at 1.3 (the beat of 1.56 is held);
  // resumed at 2.0: counts from 2.06, the held beat on 4.06.
  const heard = await renderCount({ seconds: 6.3, pauseAt: 1.3, resumeAt: 2.0 });
  const counts = [2.06, 2.56, 3.06, 3.56];
  const expected = [0.06, 0.56, 1.06, ...counts, 4.06, 4.56, 5.06, 5.56, 6.06];
  // (The first beats sound before the test gives the ball its pitch.)
  expect(kinds(heard).slice(3)).toEqual([
    'first',
    'count',
    'count',
    'count',
    'ball',
    'ball',
    'ball',
    'ball',
    'ball',
  ]);
  expect(heard.onsets).toHaveLength(expected.length);
  heard.onsets.forEach((frame, i) =>
    expect(Math.abs(frame - expected[i]! * RATE), `strike ${i}`).toBeLessThanOrEqual(ONE_SAMPLE),
  );
});
