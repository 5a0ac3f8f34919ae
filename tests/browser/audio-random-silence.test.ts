// Random silence as heard: the real stage, playback and random silence on
// an offline context, with the draws from a seeded source. Exactly the bars
// (or beats) drawn silent are silent, whole, for the scene together or for
// each ball on its own bars; the chance follows its ramp over ten minutes
// of sound; the balls dim during the silence and only then.
import { expect, test } from 'vitest';
import { importModules } from '../support/inpage';
import { RATE, useAudioSite } from './audio-support';

const shared = useAudioSite();

interface Run {
  seconds: number;
  // A lower rate for the long run, whose sound is not looked at.
  rate?: number;
  bpms: number[];
  mute: Record<string, unknown>;
  seed: number;
}

interface Decision {
  time: number;
  ball: number; // index in Run.bpms
  beat: number; // the ball's own beat index
  silent: boolean;
  draw: number | null; // the source's value when this beat drew, else null
}

interface Heard {
  onsets: number[];
  decisions: Decision[];
  // Every 20 ms of audio time, whether each ball is drawn dim then.
  dims: { time: number; dim: boolean[] }[];
}

// Renders wood balls (their synthesised row) started together with random
// silence on. The render plays the part of the engine's timer.
async function renderMuted(run: Run): Promise<Heard> {
  const page = await shared.site.page();
  await importModules(page, {
    scenes: '/tests/browser/scene-page.ts',
    silence: '/web/playback/random-silence.ts',
  });
  return page.evaluate(async (run) => {
    const { audio: A, scenes: T, silence: R } = (window as any).mods;
    await A.loadCore();
    let silence: any = null;
    let scene: any = null;
    const decisions: Decision[] = [];
    const source = A.seeded(run.seed);
    let lastDraw: number | null = null;
    const silentAt = (t: number, s: any) => {
      lastDraw = null;
      const silent = silence.silentAt(t, s);
      const ball = scene.balls.findIndex((b: any) => b.play.schedule === s);
      decisions.push({
        time: t,
        ball,
        beat: Math.round(s.phase_at(t)),
        silent,
        draw: lastDraw,
      });
      return silent;
    };
    const stage = T.offlineStage(run.seconds, { rate: run.rate ?? A.RATE, silentAt });
    const { ctx, engine, playback } = stage;
    scene = stage.scene;
    silence = new R.RandomSilence(scene, playback, {
      measure: () => 4,
      random: () => (lastDraw = source()),
    });
    silence.set(run.mute);
    run.bpms.forEach((bpm, i) => {
      const ball = scene.create(300 + 300 * i, 200, { material: 0 });
      scene.add(ball);
      scene.edit(ball, { bpm });
    });
    await engine.prepare(0);
    playback.startAll(scene.balls);
    const dims: { time: number; dim: boolean[] }[] = [];
    const data: Float32Array = await A.renderStepped(ctx, (_k: number, now: number) => {
      engine.tick();
      // What the picture would show at the times since the last step.
      for (const t of [now - 0.025, now - 0.005]) {
        dims.push({ time: t, dim: scene.balls.map((b: any) => silence.dimmedAt(b, t)) });
      }
    });
    const onsets = run.rate ? [] : A.onsets(data, 1e-5, 0.05);
    return { onsets, decisions, dims };
  }, run);
}

// The frames of the beats that were not silent, in order.
function soundingFrames(decisions: Decision[]): number[] {
  return decisions
    .filter((d) => !d.silent)
    .map((d) => d.time * RATE)
    .sort((a, b) => a - b);
}

// What was heard is exactly what was drawn to sound: every onset is a
// sounding beat, to the sample, and every sounding beat is heard unless
// another sounding beat just before it still rings (an onset needs 50 ms
// of quiet before it; the wood's ring is shorter than 0.3 s).
function expectHeardAsDrawn(onsets: number[], decisions: Decision[]): void {
  const sounding = soundingFrames(decisions);
  const near = (frame: number) => sounding.some((f) => Math.abs(f - frame) <= 1);
  for (const frame of onsets) expect(near(frame), `onset at ${frame / RATE} s`).toBe(true);
  const ring = 0.3 * RATE;
  const alone = sounding.filter((f, i) => i === 0 || f - sounding[i - 1]! > ring);
  for (const frame of alone) {
    expect(
      onsets.some((o) => Math.abs(o - frame) <= 1),
      `beat at ${frame / RATE} s`,
    ).toBe(true);
  }
  expect(alone.length).toBeGreaterThan(4);
}

// The bars (or beats) of one ball as drawn: every beat's decision grouped by
// its unit, from its own beat index, so a split unit shows up as mixed.
function units(decisions: Decision[], ball: number, perUnit: number): Map<number, boolean[]> {
  const byUnit = new Map<number, boolean[]>();
  for (const d of decisions.filter((x) => x.ball === ball)) {
    const u = Math.floor(d.beat / perUnit);
    byUnit.set(u, [...(byUnit.get(u) ?? []), d.silent]);
  }
  return byUnit;
}

test.each([
  ['bars of the whole scene', { unit: 'bar', each: false }, 4],
  ['beats of the whole scene', { unit: 'beat', each: false }, 1],
  ['bars of each ball', { unit: 'bar', each: true }, 4],
])(
  'random silence at one in two by %s: exactly the beats drawn sounding are heard, every silence whole',
  async (_, choice, perUnit) => {
    const seconds = 14;
    // The lead at 120 (bars of 2 s) and a ball at 80 in 4/4: apart, their
    // beats are a quarter of a second or more from each other.
    const { onsets, decisions } = await renderMuted({
      seconds,
      bpms: [120, 80],
      mute: { on: true, chance: 50, to: 50, minutes: 0, ...choice },
      seed: 7,
    });
    const heard = decisions.filter((d) => d.time < seconds - 0.3);
    expectHeardAsDrawn(onsets, heard);
    if (choice.each) {
      // Each ball's own bars are whole; the two draw apart.
      for (const ball of [0, 1]) {
        for (const [u, beats] of units(heard, ball, perUnit)) {
          expect(new Set(beats).size, `ball ${ball} bar ${u}`).toBe(1);
        }
      }
      const bar = (ball: number) => [...units(heard, ball, 4).values()].map((b) => b[0]);
      expect(bar(0).slice(0, 5)).not.toEqual(bar(1).slice(0, 5));
    } else {
      // The lead's units are whole, and the other ball falls silent with it:
      // each of its beats follows the lead's unit it falls in.
      for (const [u, beats] of units(heard, 0, perUnit)) {
        expect(new Set(beats).size, `unit ${u}`).toBe(1);
      }
      const lead = units(heard, 0, perUnit);
      const leadBeat = 60 / 120;
      for (const d of heard.filter((x) => x.ball === 1)) {
        const u = Math.floor((d.time - 0.06 + 1e-6) / leadBeat / perUnit);
        expect(d.silent, `beat at ${d.time}`).toBe(lead.get(u)?.[0]);
      }
    }
    // Somewhat more than a few of each: the draw did not always fall one way.
    const silentUnits = [...units(heard, 0, perUnit).values()].filter((b) => b[0]).length;
    expect(silentUnits).toBeGreaterThanOrEqual(2);
    expect(silentUnits).toBeLessThan(units(heard, 0, perUnit).size - 1);
  },
);

test('the chance ramps from 10 to 90 % over ten minutes of sound, then holds', async () => {
  const seconds = 660;
  const { decisions } = await renderMuted({
    seconds,
    rate: 3000,
    bpms: [240],
    mute: { on: true, chance: 10, to: 90, minutes: 10, unit: 'bar' },
    seed: 3,
  });
  // One draw per bar of the lead, on its first beat, against the chance of
  // the moment: silent when the source's value is under it. The ramp starts
  // with the sound, at 0, the first beat 0.06 s later; a draw within 0.02 %
  // of its chance (what 0.15 s of ramp changes) is left out as too close.
  const draws = decisions.filter((d) => d.draw !== null && d.time < seconds - 0.2);
  expect(draws.length).toBeGreaterThan(650);
  let checked = 0;
  for (const d of draws) {
    const chance = 10 + 80 * Math.min(1, d.time / 600);
    if (Math.abs(d.draw! * 100 - chance) < 0.02) continue;
    expect(d.silent, `bar at ${d.time.toFixed(2)} s`).toBe(d.draw! * 100 < chance);
    expect(d.beat % 4, `bar at ${d.time.toFixed(2)} s`).toBe(0);
    checked++;
  }
  expect(checked).toBeGreaterThan(640);
  // Minute by minute the share of silent bars climbs with the chance.
  const share = (from: number, to: number) => {
    const inside = draws.filter((d) => d.time >= from * 60 && d.time < to * 60);
    return inside.filter((d) => d.silent).length / inside.length;
  };
  expect(share(0, 2)).toBeLessThan(0.3);
  expect(share(4, 6)).toBeGreaterThan(0.35);
  expect(share(4, 6)).toBeLessThan(0.65);
  expect(share(10, 11)).toBeGreaterThan(0.75);
}, 240_000);

test('hidden balls dim through their silent bars and only then', async () => {
  const { decisions, dims } = await renderMuted({
    seconds: 12,
    bpms: [120, 90],
    mute: { on: true, chance: 50, unit: 'bar', each: true, hide: true },
    seed: 11,
  });
  // A ball's bar spans its first beat to the next bar's first beat.
  for (const [ball, bpm] of [
    [0, 120],
    [1, 90],
  ] as const) {
    const bars = units(decisions, ball, 4);
    const bar = 4 * (60 / bpm);
    let dimSeen = 0;
    let clearSeen = 0;
    for (const { time, dim } of dims) {
      const into = (time - 0.06) / bar;
      // Within a millisecond of a bar line either look is right.
      if (into < 0 || Math.abs(into - Math.round(into)) * bar < 1e-3) continue;
      const silent = bars.get(Math.floor(into))?.[0];
      if (silent === undefined) continue;
      expect(dim[ball], `ball ${ball} at ${time.toFixed(3)} s`).toBe(silent);
      if (silent) dimSeen++;
      else clearSeen++;
    }
    expect(dimSeen).toBeGreaterThan(10);
    expect(clearSeen).toBeGreaterThan(10);
  }
});
