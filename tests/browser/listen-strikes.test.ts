// Hearing the player, rendered offline: the scene's own beats (the real
// voices and recordings) leak into a microphone a round trip late at
// -20 dB under steady noise, a player claps on the first ball's beats at
// known offsets (some left out), and the onset worklet with the strike
// matching must score every clap at its offset and nothing else.
import { expect, test } from 'vitest';
import { importModules } from '../support/inpage';
import { useAudioSite } from './audio-support';
import type { ClapRoom, Clapped } from './claps-page';

const shared = useAudioSite();

// 1 ms: far under the ~10 ms a player feels, so a figure shown is the player's.
const WITHIN = 0.001;
const ROUND_TRIP = 0.037;
// The player's offsets on the first ball's beats, over and over; null: no clap.
const OFFSETS = [0, 0.02, -0.015, null, 0.02, 0, null, -0.015];

async function openPage() {
  const page = await shared.site.page();
  await importModules(page, {
    listen: '/tests/browser/listen-page.ts',
    claps: '/tests/browser/claps-page.ts',
  });
  return page;
}

test('claps at 0, +20 and -15 ms over noise and the leaking scene: each found and scored within 1 ms, no click of the scene scored, none invented', async () => {
  const page = await openPage();
  const room: ClapRoom = {
    leak: 0.1,
    noise: 0.003,
    clap: 0.6,
    roundTrip: ROUND_TRIP,
    offsets: OFFSETS,
  };
  const scored: Clapped = await page.evaluate(
    (room) => (window as any).mods.claps.clapAlong(room),
    room,
  );
  expect(scored.calibration).not.toBeNull();
  expect(Math.abs(scored.calibration!.roundTrip - ROUND_TRIP)).toBeLessThan(WITHIN);
  const hits = scored.verdicts.filter((v) => v.kind === 'hit');
  expect(scored.claps.length).toBeGreaterThan(12);
  expect(hits).toHaveLength(scored.claps.length);
  scored.claps.forEach((clap, i) => {
    const hit = hits[i]!;
    expect(hit.time - ROUND_TRIP - clap.offset, `clap ${i}`).toBeCloseTo(clap.time, 2);
    expect(Math.abs(hit.deviation! - clap.offset), `clap ${i}`).toBeLessThan(WITHIN);
  });
  // Every other strike found is a click of the scene heard back, refused as
  // the metronome's own (more of them hide under a clap on the same moment,
  // or under the marimba still ringing, and are never found).
  const others = scored.verdicts.filter((v) => v.kind !== 'hit');
  expect(others.filter((v) => v.kind !== 'own-click')).toEqual([]);
  expect(others.length).toBeGreaterThanOrEqual(4);
});

test('a marimba note ringing on gives one onset, at its strike', async () => {
  const page = await openPage();
  const found = await page.evaluate(async () => {
    const { audio: A, listen: L } = (window as any).mods;
    await A.loadCore();
    const results: { fundamental: number; times: number[] }[] = [];
    // A low and a high marimba note, struck within the engine's first
    // look-ahead and heard 0.25 s later (the detector first learns the room).
    for (const fundamental of [130.81, 523.25]) {
      const { data } = await A.renderBeat({
        bpm: 60,
        material: 8,
        fundamental,
        seconds: 3,
        start: 0.05,
      });
      const mic = L.silence(3);
      L.addDelayed(mic, data, 0.25, 1);
      L.addNoise(mic, 0.001, 9);
      results.push({ fundamental, times: (await L.detect(mic)).map((s: any) => s.time) });
    }
    return results;
  });
  for (const { times } of found) {
    expect(times).toHaveLength(1);
    expect(Math.abs(times[0]! - 0.3)).toBeLessThan(WITHIN);
  }
});
