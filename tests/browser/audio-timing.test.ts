// Beat timing of the engine: every click starts on its beat's own sample,
// however the timer's ticks fall.
import { expect, test } from 'vitest';
import { RATE, useAudioSite, peakOf, unpack } from './audio-support';

const shared = useAudioSite();

test('120 BPM for 10 s: each click on its beat, with a ball added mid-render, a late tick and a removal', async () => {
  const page = await shared.site.page();
  const found: number[] = await page.evaluate(async (rate) => {
    const { engine: E, audio: A } = (window as any).mods;
    await A.loadCore();
    const ctx = new OfflineAudioContext(1, 10 * rate, rate);
    // No recordings: the wood block's synthesised row is short enough to
    // leave a silence before every beat.
    const engine = new E.AudioEngine(ctx, {
      startTimer: false,
      random: A.seeded(1),
      sampleBase: location.origin + '/no-samples-here/',
    });
    const wood = { material: 0, fundamental: 440, intervals: [0] };
    const a = A.schedule(120, 0.1, 4);
    engine.register(a, wood);
    engine.tick();
    const data = await A.renderStepped(ctx, (k: number, now: number) => {
      // A ball joins at 4 s with its first beat 0.35 s later, at 40 BPM, so
      // its beats fall between those of the first.
      if (k === 160) engine.register(A.schedule(40, now + 0.35, 3), { ...wood, fundamental: 660 });
      if (k === 320) engine.unregister(a);
      // Two ticks missed: the beat at 2.1 s is handed out only 25 ms ahead.
      if (k === 81 || k === 82) return;
      engine.tick();
    });
    // A wood note lasts 0.23 s, so the two balls' notes are 20 ms apart.
    return A.onsets(data, 1e-5, 0.01);
  }, RATE);

  const expected = [
    ...Array.from({ length: 16 }, (_, k) => 0.1 + 0.5 * k),
    ...[0, 1, 2, 3].map((k) => 4.35 + 1.5 * k),
  ].sort((x, y) => x - y);
  expect(found).toHaveLength(expected.length);
  found.forEach((frame, i) => expect(Math.abs(frame - expected[i]! * RATE)).toBeLessThanOrEqual(1));
});

test('a beat handed on after its time sounds at once and whole, like one on time', async () => {
  const page = await shared.site.page();
  const difference: number = await page.evaluate(async () => {
    const { audio: A } = (window as any).mods;
    const organ = { material: 5, fundamental: 440, intervals: [0] };
    // The timer held up: at 1 s the engine is handed a beat 50 ms old.
    const late = A.offlineEngine(2, { sampleBase: A.withoutSamples() });
    let handed = 0;
    const lateData = await A.renderStepped(late.ctx, (k: number, now: number) => {
      if (k !== 40) return;
      handed = now;
      late.engine.click(now - 0.05, false, organ, 1);
    });
    const onTime = A.offlineEngine(2, { sampleBase: A.withoutSamples() });
    onTime.engine.click(handed, false, organ, 1);
    return A.maxDifference(lateData, await A.render(onTime.ctx));
  });
  expect(difference).toBeLessThan(1e-4);
});

// The page's thread stalls from 0.5 s to 2.3 s: four beats of a 120 BPM
// ball (0.625 to 2.125 s) are past when the engine is handed them.
test('after a stall a ball sounds one catch-up beat, then its grid, not a burst of the missed ones', async () => {
  const page = await shared.site.page();
  const result = await page.evaluate(async () => {
    const { audio: A } = (window as any).mods;
    await A.loadCore();
    const { ctx, engine } = A.offlineEngine(4, { sampleBase: A.withoutSamples() });
    engine.register(A.schedule(120, 0.125, 1), { material: 0, fundamental: 440, intervals: [0] });
    engine.tick();
    let caughtUp = 0;
    const data = await A.renderStepped(ctx, (k: number, now: number) => {
      if (k > 20 && k < 92) return;
      if (k === 92) caughtUp = now;
      engine.tick();
    });
    return { found: A.onsets(data, 1e-5, 0.05), packed: await A.pack(data), caughtUp };
  });
  // The catch-up beat sounds when the engine gets it.
  const expected = [0.125, result.caughtUp, 2.625, 3.125, 3.625];
  expect(result.found).toHaveLength(expected.length);
  result.found.forEach((frame: number, i: number) =>
    expect(Math.abs(frame - expected[i]! * RATE)).toBeLessThanOrEqual(1),
  );
  // One click's level, not four piled up.
  const data = unpack(result.packed);
  const peak = (t: number) =>
    peakOf(data.subarray(Math.round(t * RATE), Math.round((t + 0.2) * RATE)));
  expect(peak(result.caughtUp) / peak(0.125)).toBeCloseTo(1, 1);
});

test('a voice that fails costs only its own beats, and is reported once', async () => {
  const page = await shared.site.page();
  const result = await page.evaluate(async () => {
    const { audio: A } = (window as any).mods;
    await A.loadCore();
    const { ctx, engine } = A.offlineEngine(2, { sampleBase: A.withoutSamples() });
    const reports: unknown[] = [];
    const report = console.error;
    console.error = (...args: unknown[]) => reports.push(args);
    try {
      // First in the registry, a tone no oscillator can take.
      engine.register(A.schedule(120, 0.1, 1), { material: 0, fundamental: NaN, intervals: [0] });
      engine.register(A.schedule(120, 0.1, 1), { material: 0, fundamental: 440, intervals: [0] });
      // A throw out of a tick would stop the render here, not the test.
      const tick = () => {
        try {
          engine.tick();
        } catch {}
      };
      tick();
      const data = await A.renderStepped(ctx, tick);
      return { found: A.onsets(data, 1e-5, 0.05), reports: reports.length };
    } finally {
      console.error = report;
    }
  });
  expect(result.reports).toBe(1);
  const expected = [0.1, 0.6, 1.1, 1.6];
  expect(result.found).toHaveLength(expected.length);
  result.found.forEach((frame: number, i: number) =>
    expect(Math.abs(frame - expected[i]! * RATE)).toBeLessThanOrEqual(1),
  );
});
