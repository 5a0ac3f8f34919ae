// Loading the recordings and routing notes to them.
import { readFileSync } from 'node:fs';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Route } from 'playwright-core';
import { openAudioSite, wavFacts, type AudioSite } from './audio-support';

let site: AudioSite;
beforeAll(async () => {
  site = await openAudioSite();
});
afterAll(async () => {
  await site?.close();
});

const SAMPLED = [0, 1, 3, 4, 8, 9, 10, 11];
const SPACING = 2.5;

test('a recording that cannot be fetched or decoded leaves its material on the synthesised row; the others play', async () => {
  const page = await site.page();
  await page.route('**/samples/gong.wav', (route) =>
    route.fulfill({ status: 404, body: 'not found' }),
  );
  await page.route('**/samples/timpani.wav', (route) => route.abort());
  await page.route('**/samples/cowbell.wav', (route) =>
    route.fulfill({ status: 200, contentType: 'audio/wav', body: 'RIFF....WAVEnot really' }),
  );
  const failed = [9, 10, 11];
  // One plain C4 of each sampled material, 2.5 s apart, through the engine's
  // routing; and the same notes through each voice explicitly, on twin
  // engines with the same noise and the routed engine's recordings.
  const result = await page.evaluate(
    async ({ sampled, spacing }) => {
      const { audio: A } = (window as any).mods;
      const seconds = sampled.length * spacing;
      const routed = A.offlineEngine(seconds, { sampleBase: A.withSamples() });
      await routed.engine.loadSamples();
      const buffers: (AudioBuffer | null)[] = routed.engine.buffers;
      const synth = A.offlineEngine(seconds, { sampleBase: A.withoutSamples() });
      const sample = A.offlineEngine(seconds, { sampleBase: A.withoutSamples() });
      sampled.forEach((material: number, i: number) => {
        const time = 0.125 + spacing * i;
        routed.engine.click(time, false, { material, fundamental: 261.63, intervals: [0] }, 2.2);
        synth.engine.playSynth(time, false, material, 261.63, 1);
        const buffer = buffers[material];
        if (buffer) sample.engine.playSample(buffer, time, false, material, 261.63, 2.2, 1);
      });
      const [r, s, y] = [
        await A.render(routed.ctx),
        await A.render(synth.ctx),
        await A.render(sample.ctx),
      ];
      const voices = sampled.map((material: number, i: number) => {
        const part = (data: Float32Array) =>
          data.subarray(Math.round(i * spacing * A.RATE), Math.round((i + 1) * spacing * A.RATE));
        if (A.peakOf(part(r)) < 0.01) return [material, 'silent'];
        if (A.maxDifference(part(r), part(s)) < 1e-6) return [material, 'synth'];
        if (A.maxDifference(part(r), part(y)) < 1e-6) return [material, 'sample'];
        return [material, 'neither'];
      });
      return { decoded: buffers.map((b) => (b ? [b.numberOfChannels, b.duration] : null)), voices };
    },
    { sampled: SAMPLED, spacing: SPACING },
  );
  expect(result.voices).toEqual(SAMPLED.map((m) => [m, failed.includes(m) ? 'synth' : 'sample']));

  // The mono Deep Bell and the float Marimba decode like the others: as many
  // channels and seconds as their files hold.
  for (const [material, name, channels, format] of [
    [4, 'deep-bell', 1, 1],
    [8, 'marimba', 2, 3],
  ] as const) {
    const facts = wavFacts(readFileSync(new URL(`../../web/samples/${name}.wav`, import.meta.url)));
    expect([facts.channels, facts.format]).toEqual([channels, format]);
    expect(result.decoded[material]).toEqual([channels, expect.closeTo(facts.seconds, 3)]);
  }
  await page.close();
});

test('notes before its recording is decoded take the synthesised row; the next note after it, the recording', async () => {
  const page = await site.page();
  const compared = await page.evaluate(async () => {
    const { audio: A } = (window as any).mods;
    const bell = { material: 1, fundamental: 880, intervals: [0] };
    const routed = A.offlineEngine(4.5, { sampleBase: A.withSamples() });
    routed.engine.click(0.125, false, bell, 2.2);
    await routed.engine.prepare(1);
    routed.engine.click(2, false, bell, 2.2);
    const twin = A.offlineEngine(4.5, { sampleBase: A.withoutSamples() });
    twin.engine.playSynth(0.125, false, 1, 880, 1);
    twin.engine.playSample(routed.engine.buffers[1], 2, false, 1, 880, 2.2, 1);
    const [a, b] = [await A.render(routed.ctx), await A.render(twin.ctx)];
    return { recording: A.peakOf(a.subarray(2 * A.RATE)), difference: A.maxDifference(a, b) };
  });
  expect(compared.recording).toBeGreaterThan(0.01);
  expect(compared.difference).toBeLessThan(1e-6);
  await page.close();
});

// A recording costs memory only once its instrument is wanted: none is
// fetched until one is asked for, each once, and each plays as soon as it
// has been decoded, whatever the others are doing.
test('a recording is fetched only when its instrument is asked for, and plays once decoded', async () => {
  const page = await site.page();
  const fetched: string[] = [];
  page.on('request', (r) => {
    if (r.url().includes('/samples/')) fetched.push(r.url().split('/').pop()!);
  });
  let release!: () => void;
  const held = new Promise<void>((resolve) => (release = resolve));
  await page.route('**/samples/gong.wav', async (route: Route) => {
    await held;
    await route.continue();
  });
  await page.evaluate(() => {
    const { audio: A } = (window as any).mods;
    (window as any).made = A.offlineEngine(1, { sampleBase: A.withSamples() });
  });
  await page.waitForTimeout(300);
  expect(fetched).toEqual([]);

  // The gong is held up on its way; the bell does not wait for it.
  const decoded = await page.evaluate(async () => {
    const { engine } = (window as any).made;
    void engine.prepare(11);
    await Promise.all([engine.prepare(1), engine.prepare(1), engine.prepare(2)]);
    return engine.buffers.map((b: AudioBuffer | null) => b !== null);
  });
  expect(decoded).toEqual(Array.from({ length: 12 }, (_, m) => m === 1));
  release();
  const after = await page.evaluate(async () => {
    const { engine } = (window as any).made;
    await engine.prepare(11);
    return engine.buffers.map((b: AudioBuffer | null) => b !== null);
  });
  expect(after).toEqual(Array.from({ length: 12 }, (_, m) => m === 1 || m === 11));
  expect(fetched.sort()).toEqual(['bell.wav', 'gong.wav']);
  await page.close();
});
