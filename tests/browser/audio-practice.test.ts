// Practice as heard: the tempo trainer and the silent bars, run by the real
// stage and practice on an offline context, put every beat on its planned
// sample and leave the silent bars without a sound.
import { expect, test } from 'vitest';
import { importModules } from '../support/inpage';
import { RATE, useAudioSite } from './audio-support';

const shared = useAudioSite();

interface Run {
  seconds: number;
  balls: { bpm: number; fundamental: number }[];
  trainer: Record<string, unknown>;
  silence: Record<string, unknown>;
}

// Renders a stage of wood balls (their synthesised row, short enough to
// leave a quiet gap before each beat) with practice switched on before the
// first ball starts, so that the lead's beat 0 opens bar 1. The offline
// render plays the part of both timers: every 25 ms practice looks at the
// stage and the engine ticks.
async function renderPractice(run: Run): Promise<{ onsets: number[]; quiet: number[] }> {
  const page = await shared.site.page();
  await importModules(page, {
    scenes: '/tests/browser/scene-page.ts',
    practice: '/web/playback/practice.ts',
  });
  return page.evaluate(async (run) => {
    const { audio: A, scenes: T, practice: P } = (window as any).mods;
    await A.loadCore();
    // Practice comes after the stage, which comes after the engine.
    let practice: any = null;
    const { ctx, engine, scene, playback } = T.offlineStage(run.seconds, {
      silentAt: (t: number) => practice?.silentAt(t) ?? false,
    });
    practice = new P.Practice(scene, playback, { startTimer: false, measure: () => 4 });
    practice.setTrainer(run.trainer);
    practice.setSilence(run.silence);
    run.balls.forEach((b, i) => {
      const ball = scene.create(300 + 300 * i, 200, { material: 0 });
      scene.add(ball);
      scene.edit(ball, { bpm: b.bpm });
    });
    // Wood's recordings are not there: once the engine has tried them, its
    // notes take the synthesised row at once instead of waiting for them.
    await engine.prepare(0);
    playback.startAll(scene.balls);
    // The tone of each ball by its own fundamental.
    run.balls.forEach((b, i) =>
      engine.setTone(scene.balls[i].play.schedule, {
        material: 0,
        fundamental: b.fundamental,
        intervals: [0],
      }),
    );
    const data: Float32Array = await A.renderStepped(ctx, () => {
      practice.poll();
      engine.tick();
    });
    // The loudest sample in each 50 ms, to find the quiet stretches.
    const quiet: number[] = [];
    const block = Math.round(0.05 * A.RATE);
    for (let i = 0; i + block <= data.length; i += block) {
      quiet.push(A.peakOf(data.subarray(i, i + block)));
    }
    return { onsets: A.onsets(data, 1e-5, 0.05), quiet };
  }, run);
}

// The lead's beats as the trainer plans them: beat 0 at the start delay,
// then each bar of four beats at the tempo of its bar.
function plannedBeats(tempoOfBar: (bar: number) => number, until: number) {
  const beats: { time: number; bar: number }[] = [];
  let time = 0.06;
  for (let bar = 0; time < until; bar++) {
    for (let k = 0; k < 4; k++, time += 60 / tempoOfBar(bar)) beats.push({ time, bar });
  }
  return beats.filter((b) => b.time < until);
}

test('a step trainer 100 to 120 BPM by 5 every bar, with 2 bars played and 1 silent: every beat on its sample', async () => {
  const seconds = 16;
  const { onsets } = await renderPractice({
    seconds,
    balls: [{ bpm: 100, fundamental: 440 }],
    trainer: { on: true, from: 100, to: 120, step: 5, bars: 1, mode: 'step' },
    silence: { on: true, play: 2, rest: 1 },
  });
  const expected = plannedBeats((bar) => Math.min(100 + 5 * bar, 120), seconds - 0.3)
    .filter((b) => b.bar % 3 !== 2)
    .map((b) => b.time);
  // Bars of 0.6, 0.5714, 0.5455 (silent), 0.5217, 0.5, 0.5 (silent), ...
  expect(expected.length).toBeGreaterThan(18);
  expect(onsets).toHaveLength(expected.length);
  onsets.forEach((frame, i) =>
    expect(Math.abs(frame - expected[i]! * RATE), `beat ${i}`).toBeLessThanOrEqual(1),
  );
});

test('a ball at 3:2 against a falling trainer stays silent through every silent bar of the lead', async () => {
  const seconds = 17;
  const { onsets, quiet } = await renderPractice({
    seconds,
    balls: [
      { bpm: 120, fundamental: 440 },
      { bpm: 180, fundamental: 660 },
    ],
    trainer: { on: true, from: 120, to: 96, step: 8, bars: 1, mode: 'step' },
    silence: { on: true, play: 1, rest: 1 },
  });
  const lead = plannedBeats((bar) => Math.max(120 - 8 * bar, 96), seconds);
  // The lead's bar lines: each odd bar is silent, from its first beat to the
  // next bar's first beat, less the ring of the last note before it.
  const barStart = (bar: number) => lead.find((b) => b.bar === bar)?.time;
  let silentBars = 0;
  for (let bar = 1; barStart(bar + 1) !== undefined; bar += 2) {
    const from = Math.ceil((barStart(bar)! + 0.25) / 0.05);
    const to = Math.floor(barStart(bar + 1)! / 0.05) - 1;
    for (let i = from; i < to; i++) expect(quiet[i], `bar ${bar}`).toBeLessThan(1e-5);
    silentBars++;
  }
  expect(silentBars).toBeGreaterThanOrEqual(3);
  // Each sounding bar opens with the two balls together on the lead's bar line.
  for (let bar = 0; barStart(bar + 1) !== undefined; bar += 2) {
    const frame = barStart(bar)! * RATE;
    expect(
      onsets.some((o) => Math.abs(o - frame) <= 1),
      `bar ${bar}`,
    ).toBe(true);
  }
});

test('a smooth trainer 100 to 120 BPM over bars of four: every beat on its sample of the closed-form ramp', async () => {
  const seconds = 12;
  const { onsets } = await renderPractice({
    seconds,
    balls: [{ bpm: 100, fundamental: 440 }],
    trainer: { on: true, from: 100, to: 120, step: 5, bars: 1, mode: 'smooth' },
    silence: { on: false, play: 3, rest: 1 },
  });
  // 5 BPM a bar of four beats: the tempo rises 1.25 BPM a beat from beat 0
  // and holds at 120 from beat 16; beat n is the integral of 60 / tempo.
  const slope = 1.25;
  const ramp = (120 - 100) / slope;
  const timeOf = (n: number) =>
    0.06 +
    (n <= ramp
      ? (60 / slope) * Math.log((100 + slope * n) / 100)
      : (60 / slope) * Math.log(120 / 100) + (60 / 120) * (n - ramp));
  const expected = Array.from({ length: 40 }, (_, n) => timeOf(n)).filter((t) => t < seconds);
  expect(expected.length).toBeGreaterThan(20);
  expect(onsets).toHaveLength(expected.length);
  onsets.forEach((frame, i) =>
    expect(Math.abs(frame - expected[i]! * RATE), `beat ${i}`).toBeLessThanOrEqual(1),
  );
});
