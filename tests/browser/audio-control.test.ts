// Pause, mute, the constant floor, the timer, auto-resume and disposal.
import { beforeAll, describe, expect, test } from 'vitest';
import { FLOOR, RATE, onsets, useAudioSite, peakOf, unpack } from './audio-support';
import { fitLine } from '../support/fit-line';

const shared = useAudioSite(true);
beforeAll(async () => {
  await shared.page.evaluate(() => (window as any).mods.audio.loadCore());
});

const beats = (from: number, to: number) =>
  Array.from({ length: Math.round((to - from) / 0.5) + 1 }, (_, k) => from + 0.5 * k);

function expectOnBeats(found: number[], expected: number[]) {
  expect(found.map((f) => f / RATE)).toEqual(expected.map((t) => expect.closeTo(t, 4)));
  found.forEach((frame, i) => expect(Math.abs(frame - expected[i]! * RATE)).toBeLessThanOrEqual(1));
}

// A wood ball at 120 BPM from 0.125 s, every beat alike (all accented, all
// starting on a whole frame), for 6 s; at tick `from` the engine is paused
// or muted, 80 ticks (2 s) later resumed or unmuted.
async function renderInterrupted(mode: 'pause' | 'mute', from = 80) {
  const result = await shared.page.evaluate(
    async ([mode, from]) => {
      const { audio: A } = (window as any).mods;
      const { ctx, engine } = A.offlineEngine(6, { sampleBase: A.withoutSamples() });
      const ball = A.schedule(120, 0.125, 1);
      const wood = { material: 0, fundamental: 440, intervals: [0] };
      engine.register(ball, wood);
      engine.tick();
      let registryKept = true;
      const data = await A.renderStepped(ctx, (k: number) => {
        if (k === from) mode === 'pause' ? engine.setPaused(true) : engine.setMuted(true);
        if (k === from + 80) {
          if (mode === 'pause') {
            // As the stage does on resuming: shift the schedules by the
            // pause, then tell the engine by how much.
            ball.shift(2);
            engine.setPaused(false, 2);
          } else {
            engine.setMuted(false);
          }
        }
        engine.tick();
        if (k > from && k < from + 80) {
          registryKept &&= engine.metronomes.size === 1 && engine.metronomes.get(ball) === wood;
        }
      });
      return { packed: await A.pack(data), registryKept };
    },
    [mode, from] as const,
  );
  return { data: unpack(result.packed), registryKept: result.registryKept };
}

describe('pause and mute', () => {
  const renders = {} as Record<'pause' | 'mute', { data: Float32Array; registryKept: boolean }>;
  beforeAll(async () => {
    renders.pause = await renderInterrupted('pause');
    renders.mute = await renderInterrupted('mute');
  });

  test('no beat is scheduled while paused, the registry is kept, and the beats go on without a burst', () => {
    expect(renders.pause.registryKept).toBe(true);
    // Even a beat under the faded master gain would show at this threshold.
    expectOnBeats(onsets(renders.pause.data, 1e-7, 0.05), [
      ...beats(0.125, 1.625),
      ...beats(4.125, 5.625),
    ]);
  });

  // At 2.075 s the beat of 2.125 s has been handed out (the tick at 2.05 s
  // looked ahead to 2.15 s) but has not begun: under the fading gain it
  // would be lost, and after the pause the schedule would go on from 4.625.
  test('a beat handed out but not begun when the pause comes sounds once, right after it', async () => {
    const { data } = await renderInterrupted('pause', 83);
    expectOnBeats(onsets(data, 1e-7, 0.05), [...beats(0.125, 1.625), ...beats(4.125, 5.625)]);
    const clickPeak = (t: number) =>
      peakOf(data.subarray(Math.round(t * RATE), Math.round((t + 0.25) * RATE)));
    // Whole, not the faint tail of a beat under the fade: 50 ms after
    // resuming, the master gain is back to 92 % of its level.
    expect(clickPeak(4.125) / clickPeak(1.125)).toBeGreaterThan(0.9);
  });
  test('beats go on being scheduled while muted, and unmuting continues in time', () => {
    expectOnBeats(onsets(renders.mute.data, 1e-7, 0.05), beats(0.125, 5.625));
  });

  test('muted beats sound at the quiet level 0.0001 in place of 0.8', () => {
    const { data } = renders.mute;
    const clickPeak = (t: number) =>
      peakOf(data.subarray(Math.round(t * RATE), Math.round((t + 0.25) * RATE)));
    const loud = clickPeak(1.125);
    for (const t of [2.625, 3.125, 3.625]) {
      expect(clickPeak(t) / loud / (1e-4 / 0.8)).toBeCloseTo(1, 1);
    }
    expect(clickPeak(4.625)).toBeCloseTo(loud, 4);
  });

  test.each(['pause', 'mute'] as const)(
    'the floor goes on under %s: silences are never zero, and always below 1e-6',
    (mode) => {
      const { data } = renders[mode];
      for (const [from, to] of [
        [0.4, 0.6],
        [3.4, 3.6],
        [5.9, 6],
      ] as const) {
        const silence = data.subarray(Math.round(from * RATE), Math.round(to * RATE));
        expect(silence.some((x) => x === 0)).toBe(false);
        expect(peakOf(silence)).toBeLessThan(1e-6);
      }
    },
  );
});

test.each(['mute', 'pause'] as const)(
  '%s fades the master gain with a 20 ms time constant, both ways',
  async (mode) => {
    // One long glass note, rendered twice: as is, and with the engine going
    // quiet at 0.5 s and back at 1 s. Their ratio is the master gain's course.
    const result = await shared.page.evaluate(async (mode) => {
      const { audio: A } = (window as any).mods;
      const render = async (interrupt: boolean) => {
        const { ctx, engine } = A.offlineEngine(1.3, { sampleBase: A.withoutSamples() });
        engine.click(0.05, false, { material: 2, fundamental: 1760, intervals: [0] }, 7);
        const set = (on: boolean) => (mode === 'mute' ? engine.setMuted(on) : engine.setPaused(on));
        const times: number[] = [];
        const data = await A.renderStepped(ctx, (k: number, now: number) => {
          if (interrupt && (k === 20 || k === 40)) {
            set(k === 20);
            times.push(now);
          }
        });
        return { packed: await A.pack(data), times };
      };
      const plain = await render(false);
      const interrupted = await render(true);
      return { plain: plain.packed, interrupted: interrupted.packed, times: interrupted.times };
    }, mode);
    const plain = unpack(result.plain);
    const interrupted = unpack(result.interrupted);
    const [quietAt, backAt] = result.times as [number, number];

    // The gain at time t: the frame-by-frame ratio of the two renders, read
    // off a line fitted through the ratios of the frames around t where the
    // note is well above zero.
    const gainAt = (t: number) => {
      const mid = Math.round(t * RATE);
      const points: [number, number][] = [];
      for (let i = mid - 12; i <= mid + 12; i++) {
        const y = plain[i]! - FLOOR;
        if (Math.abs(y) > 1e-3) points.push([i - mid, (0.8 * (interrupted[i]! - FLOOR)) / y]);
      }
      return fitLine(points).intercept;
    };
    for (const dt of [0.001, 0.005, 0.02, 0.05, 0.1]) {
      const down = 1e-4 + (0.8 - 1e-4) * Math.exp(-dt / 0.02);
      const up = 0.8 - (0.8 - 1e-4) * Math.exp(-dt / 0.02);
      expect(gainAt(quietAt + dt) / down).toBeCloseTo(1, 2);
      expect(gainAt(backAt + dt) / up).toBeCloseTo(1, 2);
    }
    expect(gainAt(backAt - 0.01) / 1e-4).toBeCloseTo(1, 1);
  },
);

test('dispose stops the floor and the scheduling, and empties the registry', async () => {
  const result = await shared.page.evaluate(async () => {
    const { audio: A } = (window as any).mods;
    const { ctx, engine } = A.offlineEngine(2, { sampleBase: A.withoutSamples() });
    engine.register(A.schedule(120, 0.1, 1), {
      material: 0,
      fundamental: 440,
      intervals: [0],
    });
    engine.tick();
    let registry = -1;
    const data = await A.renderStepped(ctx, (k: number) => {
      if (k === 40) {
        engine.dispose();
        registry = engine.metronomes.size;
      }
      engine.tick();
    });
    return { packed: await A.pack(data), registry };
  });
  const data = unpack(result.packed);
  expect(result.registry).toBe(0);
  expectOnBeats(onsets(data.subarray(0, RATE), 1e-7, 0.05), beats(0.1, 0.6));
  // From the first quantum after the disposal on, nothing at all.
  expect(data.subarray(Math.round(1.01 * RATE)).every((x) => x === 0)).toBe(true);
  expect(data[Math.round(0.9 * RATE)]).toBe(FLOOR);
});

describe('on a live audio context', () => {
  test('the 25 ms timer asks every registered schedule for the beats of the next 0.1 s', async () => {
    const calls = await shared.page.evaluate(async () => {
      const { engine: E } = (window as any).mods;
      const ctx = new AudioContext();
      const engine = new E.AudioEngine(ctx);
      const calls: { at: number; horizon: number; wall: number }[] = [];
      engine.register(
        {
          beat_duration: 1,
          beats_until: (horizon: number) => {
            calls.push({ at: ctx.currentTime, horizon, wall: performance.now() });
            return new Float64Array(0);
          },
        },
        { material: 0, fundamental: 440, intervals: [0] },
      );
      await new Promise((resolve) => setTimeout(resolve, 500));
      engine.dispose();
      const after = calls.length;
      await new Promise((resolve) => setTimeout(resolve, 100));
      return { calls, afterDispose: calls.length - after };
    });
    expect(calls.afterDispose).toBe(0);
    // Twenty ticks would fit; a loaded machine delays some.
    expect(calls.calls.length).toBeGreaterThanOrEqual(8);
    // The clock read in the schedule can only be later than the engine's.
    for (const c of calls.calls) {
      expect(c.horizon - c.at).toBeLessThanOrEqual(0.1 + 1e-9);
      expect(c.horizon - c.at).toBeGreaterThan(0.07);
    }
    const gaps = calls.calls.slice(1).map((c, i) => c.wall - calls.calls[i]!.wall);
    gaps.sort((a, b) => a - b);
    expect(gaps[Math.floor(gaps.length / 2)]).toBeGreaterThan(20);
    expect(gaps[Math.floor(gaps.length / 2)]).toBeLessThan(40);
  });

  test('the timer sleeps while no schedule is registered and while the engine is paused', async () => {
    const ticks = await shared.page.evaluate(async () => {
      const { engine: E, audio: A } = (window as any).mods;
      const engine = new E.AudioEngine(new AudioContext(), { sampleBase: A.withoutSamples() });
      // The timer is the scheduler's, and calls the scheduler's tick.
      let ticks = 0;
      const scheduler = engine.scheduler;
      const tick = scheduler.tick.bind(scheduler);
      scheduler.tick = () => {
        ticks++;
        tick();
      };
      const during = async (ms: number) => {
        const from = ticks;
        await new Promise((resolve) => setTimeout(resolve, ms));
        return ticks - from;
      };
      const schedule = { beat_duration: 1, beats_until: () => new Float64Array(0) };
      const tone = { material: 0, fundamental: 440, intervals: [0] };
      const counts: number[] = [await during(400)];
      engine.register(schedule, tone);
      counts.push(await during(400));
      engine.setPaused(true);
      counts.push(await during(400));
      engine.setPaused(false);
      counts.push(await during(400));
      engine.unregister(schedule);
      counts.push(await during(400));
      engine.dispose();
      return counts;
    });
    expect(ticks[0]).toBe(0);
    expect(ticks[1]).toBeGreaterThanOrEqual(5);
    expect(ticks[2]).toBe(0);
    expect(ticks[3]).toBeGreaterThanOrEqual(5);
    expect(ticks[4]).toBe(0);
  });

  test('a context that stops running is resumed, unless the engine is paused; resume() and un-pausing resume it then', async () => {
    const states = await shared.page.evaluate(async () => {
      const { engine: E } = (window as any).mods;
      const ctx = new AudioContext();
      const engine = new E.AudioEngine(ctx, { startTimer: false });
      const settle = () => new Promise((resolve) => setTimeout(resolve, 300));
      const states: string[] = [];
      await ctx.suspend();
      await settle();
      states.push(ctx.state);
      engine.setPaused(true);
      await ctx.suspend();
      await settle();
      states.push(ctx.state);
      await engine.resume();
      states.push(ctx.state);
      // The dock's Resume is no press on the stage: it wakes the context itself.
      engine.setPaused(true);
      await ctx.suspend();
      await settle();
      engine.setPaused(false);
      await settle();
      states.push(ctx.state);
      engine.dispose();
      await settle();
      states.push(ctx.state);
      return states;
    });
    expect(states).toEqual(['running', 'suspended', 'running', 'running', 'closed']);
  });
});

describe('at rest', () => {
  test('the context sleeps a rest after the last note has rung out, and a schedule or resume() wakes it in time for its beats', async () => {
    const seen = await shared.page.evaluate(async () => {
      const { engine: E, audio: A, rest: R } = (window as any).mods;
      const ctx = new AudioContext();
      const engine = new E.AudioEngine(ctx, { sampleBase: A.withoutSamples() });
      const wait = (s: number) => new Promise((resolve) => setTimeout(resolve, s * 1000));
      const seen: Record<string, unknown> = {};
      await engine.resume();
      // Nothing has sounded since the start: asleep a rest later.
      await wait(R.REST_DELAY - 0.5);
      seen.beforeRest = [ctx.state, engine.sleeping];
      await wait(1);
      seen.afterRest = [ctx.state, engine.sleeping];
      // Asleep, the auto-resume leaves it alone.
      await wait(0.3);
      seen.staysAsleep = ctx.state;

      // A ball starts: its beats are asked for on the clock the context
      // stopped at, and sound once it runs again.
      const clock = ctx.currentTime;
      const ball = A.schedule(120, clock + 0.06, 1);
      engine.register(ball, { material: 0, fundamental: 440, intervals: [0] });
      await wait(0.6);
      seen.woken = [ctx.state, engine.sleeping];
      seen.ranOn = ctx.currentTime - clock > 0.4;
      engine.unregister(ball);
      const stopped = ctx.currentTime;
      await wait(R.REST_DELAY + 0.5);
      seen.asleepAgain = [ctx.state, engine.sleeping, ctx.currentTime - stopped];

      // A press on the stage: awake, and asleep again a rest later.
      await engine.resume();
      seen.pressed = ctx.state;
      await wait(R.REST_DELAY + 0.5);
      seen.pressAsleep = ctx.state;
      engine.dispose();
      return seen;
    });
    expect(seen).toMatchObject({
      beforeRest: ['running', false],
      afterRest: ['suspended', true],
      staysAsleep: 'suspended',
      woken: ['running', false],
      ranOn: true,
      pressed: 'running',
      pressAsleep: 'suspended',
    });
    const [state, sleeping, after] = seen.asleepAgain as [string, boolean, number];
    expect([state, sleeping]).toEqual(['suspended', true]);
    // The wood note rang out and a rest went by, on the context's own clock.
    expect(after).toBeGreaterThanOrEqual(3);
    expect(after).toBeLessThan(4);
  });
});

test('register replaces a record, setTone changes only registered schedules, unregister removes', async () => {
  const steps = await shared.page.evaluate(() => {
    const { audio: A } = (window as any).mods;
    const { engine } = A.offlineEngine(0.1, { sampleBase: A.withoutSamples() });
    const [a, b, c] = [1, 2, 3].map(() => A.schedule(60, 1, 4));
    const tone = (material: number) => ({ material, fundamental: 440, intervals: [0] });
    const view = () =>
      [...engine.metronomes].map(([s, t]: any) => [[a, b, c].indexOf(s), t.material]);
    const steps = [];
    engine.register(a, tone(0));
    engine.register(b, tone(1));
    engine.register(a, tone(2));
    steps.push(view());
    engine.setTone(c, tone(3));
    engine.setTone(b, tone(4));
    steps.push(view());
    engine.unregister(a);
    engine.unregister(c);
    steps.push(view());
    return steps;
  });
  expect(steps).toEqual([
    [
      [0, 2],
      [1, 1],
    ],
    [
      [0, 2],
      [1, 4],
    ],
    [[1, 4]],
  ]);
});
