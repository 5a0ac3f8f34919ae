// Loading the recordings, zone by zone, and routing notes to them.
import { readFileSync } from 'node:fs';
import { expect, test } from 'vitest';
import type { Route } from 'playwright-core';
import { SAMPLE_MAP } from '../../web/audio/recordings/sample-map';
import { DECODE_WAIT } from '../../web/audio/voice-routing';
import { useAudioSite, wavFacts } from './audio-support';

const shared = useAudioSite();

const SAMPLED = [0, 1, 3, 4, 8, 9, 10, 11];
const SPACING = 2.5;

test('a recording that cannot be fetched or decoded leaves its material on the synthesised row; the others play', async () => {
  const page = await shared.site.page();
  // Every zone of the gong answers 404, of the timpani nothing, of the
  // cowbell bytes that are no audio.
  await page.route('**/samples/gong-*.wav', (route) =>
    route.fulfill({ status: 404, body: 'not found' }),
  );
  await page.route('**/samples/timpani-*.wav', (route) => route.abort());
  await page.route('**/samples/cowbell-*.wav', (route) =>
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
      const synth = A.offlineEngine(seconds, { sampleBase: A.withoutSamples() });
      const sample = A.offlineEngine(seconds, { sampleBase: A.withoutSamples() });
      sampled.forEach((material: number, i: number) => {
        const time = 0.125 + spacing * i;
        routed.engine.click(time, false, { material, fundamental: 261.63, intervals: [0] }, 2.2);
        synth.engine.playSynth(time, false, material, 261.63, 1);
        const zone = A.zoneFor(routed.engine, material, 261.63);
        if (zone) sample.engine.playSample(zone, time, false, 261.63, 2.2, 1);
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
      const decoded = Array.from({ length: 12 }, (_, m) =>
        routed.engine.zones
          .zonesOf(m)
          .map((z: { buffer: AudioBuffer } | null) =>
            z ? [z.buffer.numberOfChannels, z.buffer.duration] : null,
          ),
      );
      return { decoded, voices };
    },
    { sampled: SAMPLED, spacing: SPACING },
  );
  expect(result.voices).toEqual(SAMPLED.map((m) => [m, failed.includes(m) ? 'synth' : 'sample']));

  // Every zone of the others decodes to as many channels and seconds as its
  // file holds.
  for (const material of SAMPLED.filter((m) => !failed.includes(m))) {
    const expected = SAMPLE_MAP[material]!.map((zone) => {
      const facts = wavFacts(readFileSync(new URL(`../../web/${zone.url}`, import.meta.url)));
      return [facts.channels, expect.closeTo(facts.seconds, 3)];
    });
    expect(result.decoded[material]).toEqual(expected);
  }
  for (const material of failed)
    expect(result.decoded[material]).toEqual([null, null, null, null, null]);
  await page.close();
});

// A note struck while its recording is being decoded (a ball started at
// the moment its instrument was chosen) waits for the recording and sounds
// it at its own time; a recording that fails, or does not come within the
// wait's bound, leaves that note on the synthesised row.
test('a note struck while its recording is decoding sounds the recording; past the bound or on failure, the synthesised row', async () => {
  const page = await shared.site.page();
  let release!: () => void;
  const held = new Promise<void>((resolve) => (release = resolve));
  await page.route('**/samples/timpani-*.wav', async (route: Route) => {
    await held;
    await route.continue();
  });
  await page.route('**/samples/gong-*.wav', (route) => route.abort());
  const compared = await page.evaluate(async (wait) => {
    const { audio: A } = (window as any).mods;
    const note = (material: number, fundamental: number) => ({
      material,
      fundamental,
      intervals: [0],
    });
    const routed = A.offlineEngine(6.5, { sampleBase: A.withSamples() });
    // The instruments are asked for, as when chosen or put on the stage, and
    // their first notes are struck before the decoding has ended.
    for (const material of [1, 11, 10]) void routed.engine.prepare(material);
    routed.engine.click(0.125, false, note(1, 880), 2.2);
    routed.engine.click(2, false, note(11, 99), 2.2);
    routed.engine.click(4, false, note(10, 130.81), 2.2);
    await Promise.all([routed.engine.prepare(1), routed.engine.prepare(11)]);
    // The timpani is still on its way when its wait runs out.
    await new Promise((resolve) => setTimeout(resolve, (4 + wait) * 1000 + 300));
    const bell = A.zoneFor(routed.engine, 1, 880);
    const twin = A.offlineEngine(6.5, { sampleBase: A.withoutSamples() });
    twin.engine.playSample(bell, 0.125, false, 880, 2.2, 1);
    twin.engine.playSynth(2, false, 11, 99, 1);
    twin.engine.playSynth(4, false, 10, 130.81, 1);
    const [a, b] = [await A.render(routed.ctx), await A.render(twin.ctx)];
    return {
      bell: bell !== null,
      heard: [0.125, 2, 4].map((t) => A.peakOf(a.subarray(t * A.RATE, (t + 1.5) * A.RATE))),
      difference: A.maxDifference(a, b),
    };
  }, DECODE_WAIT);
  release();
  expect(compared.bell).toBe(true);
  expect(Math.min(...compared.heard)).toBeGreaterThan(0.01);
  expect(compared.difference).toBeLessThan(1e-6);
  await page.close();
});

// A recording costs memory only once its instrument is wanted: none is
// fetched until one is asked for, each zone once, and each material plays as
// soon as its zones have been decoded, whatever the others are doing.
test('the recordings of an instrument are fetched only when it is asked for, and play once decoded', async () => {
  const page = await shared.site.page();
  const fetched: string[] = [];
  page.on('request', (r) => {
    if (r.url().includes('/samples/')) fetched.push(r.url().split('/').pop()!);
  });
  let release!: () => void;
  const held = new Promise<void>((resolve) => (release = resolve));
  await page.route('**/samples/gong-*.wav', async (route: Route) => {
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
    return Array.from({ length: 12 }, (_, m) => engine.zones.decoded(m));
  });
  expect(decoded).toEqual(Array.from({ length: 12 }, (_, m) => m === 1));
  release();
  const after = await page.evaluate(async () => {
    const { engine } = (window as any).made;
    await engine.prepare(11);
    return Array.from({ length: 12 }, (_, m) => engine.zones.decoded(m));
  });
  expect(after).toEqual(Array.from({ length: 12 }, (_, m) => m === 1 || m === 11));
  const zones = (name: string) => [1, 2, 3, 4, 5].map((z) => `${name}-${z}.wav`);
  expect(fetched.sort()).toEqual([...zones('bell'), ...zones('gong')]);
  await page.close();
});
