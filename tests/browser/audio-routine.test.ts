// A routine as heard: the real stage, playback, count-in and routine runner
// on an offline context play two schemes of four bars with a one-bar count
// before each, every strike on one grid, and nothing after the routine's
// length as a render to a file would be told it.
import { expect, test } from 'vitest';
import { importModules } from '../support/inpage';
import { RATE, useAudioSite } from './audio-support';

const shared = useAudioSite();

// The two schemes' one ball each, told apart by tone (indices 9 and 11).
const scheme = (name: string, note: number) => ({
  name,
  presets: [],
  balls: [{ x: 0.5, length: 0.5, material: 0, note, bpm: 120, seq: 1, playing: true }],
  savedAt: 0,
});

test('two schemes of four bars: the second’s first beat one count-in after the first’s last bar, every strike on the grid', async () => {
  const page = await shared.site.page();
  await importModules(page, {
    scene: '/web/scene/model.ts',
    playback: '/web/playback/playback.ts',
    count: '/web/playback/count-in.ts',
    routine: '/web/playback/routine-runner.ts',
    layout: '/web/stage/layout.ts',
    scales: '/web/stage/scales.ts',
  });
  const seconds = 22;
  const heard = await page.evaluate(
    async ({ seconds, schemes }) => {
      const {
        audio: A,
        scene: S,
        playback: B,
        count: C,
        routine: R,
        layout: L,
        scales,
      } = (window as any).mods;
      await A.loadCore();
      let countIn: any = null;
      let runner: any = null;
      const { ctx, engine } = A.offlineEngine(seconds, {
        sampleBase: A.withoutSamples(),
        silentAt: (t: number, s: unknown) =>
          countIn !== null &&
          !countIn.owns(s) &&
          (countIn.silentAt(t, s) || (runner?.silentAt(t, s) ?? false)),
      });
      const settings = {
        material: 0,
        voicing: 0,
        showTempo: false,
        haptics: false,
        musical: true,
        measure: 4,
        accent: 'soft',
        presets: [],
      };
      const scene = new S.SceneModel(L.makeLayout(1280, 720, 36), settings);
      const playback = new B.Playback(engine, scene, { measure: () => 4 });
      scene.ready = true;
      countIn = new C.CountIn(scene, playback, engine, { measure: () => 4, startTimer: false });
      countIn.setBars(1);
      const routine = {
        name: 'Two',
        loop: false,
        items: [
          { scheme: 'First', bars: 4 },
          { scheme: 'Second', bars: 4 },
        ],
      };
      runner = new R.RoutineRunner(scene, playback, countIn, {
        routines: () => [routine],
        schemes: () => schemes,
        measure: () => 4,
        startTimer: false,
      });
      await engine.prepare(0);
      runner.start('Two');
      const data: Float32Array = await A.renderStepped(ctx, () => {
        countIn.poll();
        runner.poll();
        engine.tick();
      });
      return {
        onsets: A.onsets(data, 1e-5, 0.05) as number[],
        length: R.routineSeconds(routine, schemes, 1, 4) as number,
        packed: await A.pack(data),
        first: scales.toneFrequency(9) as number,
        second: scales.toneFrequency(11) as number,
      };
    },
    { seconds, schemes: [scheme('First', 9), scheme('Second', 11)] },
  );
  const { unpack, amplitudeAt } = await import('./audio-support');
  const data = unpack(heard.packed);
  // One grid of half seconds from 0.06: the count (4), the first scheme
  // (16), the count again from the first beat after its last bar (4), then
  // the second scheme (16), whose balls stop on the first beat after its
  // last bar: the routine's length.
  expect(heard.length).toBeCloseTo(20.06, 6);
  const expected: number[] = [];
  for (let k = 0; k < 40; k++) expected.push((0.06 + 0.5 * k) * RATE);
  expect(heard.onsets).toHaveLength(expected.length);
  heard.onsets.forEach((frame, i) =>
    expect(Math.abs(frame - expected[i]!), `strike ${i}`).toBeLessThanOrEqual(1),
  );
  // Which tone sounds at each strike: the count's (neither ball's), the
  // first scheme's from strike 4 to 19, the count's from strike 20 to 23,
  // the second's from strike 24.
  const window = Math.round(0.08 * RATE);
  const tone = (i: number) => {
    const from = heard.onsets[i]!;
    const first = amplitudeAt(data, heard.first, from, window);
    const second = amplitudeAt(data, heard.second, from, window);
    if (first > 4 * second && first > 1e-3) return 'first';
    if (second > 4 * first && second > 1e-3) return 'second';
    return 'other';
  };
  const tones = heard.onsets.map((_, i) => tone(i));
  expect(tones.slice(0, 4)).toEqual(Array(4).fill('other'));
  expect(tones.slice(4, 20)).toEqual(Array(16).fill('first'));
  expect(tones.slice(20, 24)).toEqual(Array(4).fill('other'));
  expect(tones.slice(24)).toEqual(Array(16).fill('second'));
});
