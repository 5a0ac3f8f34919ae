// The watch that tells when a new context's sound runs steadily, fed with
// clocks as the page reads them: in blocks, from a timer that runs late,
// and one start recorded in the app whose first beat came cut.
import { describe, expect, test } from 'vitest';
import { STEADY_SPAN_MS, SteadyWatch } from './steady-clock';

// The first reading (page ms, audio s) at which the watch says steady, or null.
function firstSteady(readings: [number, number][]): number | null {
  const watch = new SteadyWatch();
  for (const [ms, audio] of readings) if (watch.note(audio, ms)) return ms;
  return null;
}

// A clock that starts at `origin` seconds and moves on by whole blocks,
// read every 25 ms (every fourth reading 15 ms late) for `spanMs`.
function blocks(
  frames: number,
  rate: number,
  spanMs: number,
  clock = (ms: number) => ms / 1000,
): [number, number][] {
  const block = frames / rate;
  return Array.from({ length: Math.floor(spanMs / 25) }, (_, i) => {
    const ms = i * 25 + (i % 4 === 3 ? 15 : 0);
    return [ms, Math.floor(clock(ms) / block) * block];
  });
}

// Read off the app as it started on a busy machine (page ms from the
// context's creation, audio clock in ms): the clock nearly stands while the
// page boots, then jumps to catch up (116 → 180, 192 → 261) as the stream
// drops what it held. A ball started at 178 ms had its first beat, at
// 153 ms of audio, in what was dropped.
// prettier-ignore
const BUSY_START: [number, number][] = (
  [
    [29, 11.6], [177, 92.9], [199, 116.1], [208, 180.0], [230, 191.6], [240, 191.6],
    [251, 261.2], [271, 269.9], [292, 293.2], [313, 304.8], [336, 328.0], [357, 351.2],
    [379, 374.4], [400, 403.4], [422, 426.7], [443, 449.9], [465, 473.1], [485, 484.7],
    [507, 507.9], [529, 531.2], [551, 554.4], [572, 566.0], [593, 589.2], [616, 612.4],
  ] as [number, number][]
).map(([ms, audio]) => [ms, audio / 1000]);

describe('steady sound', () => {
  test.each([
    ['blocks of 1024 at 44.1 kHz', blocks(1024, 44100, 1000)],
    ['blocks of 2048 at 48 kHz', blocks(2048, 48000, 1000)],
    ['blocks of 512 at 44.1 kHz, 30 ms ahead', blocks(512, 44100, 1000, (ms) => ms / 1000 + 0.03)],
  ])('%s: steady once a span of readings has kept step', (_, readings) => {
    const at = firstSteady(readings);
    expect(at).not.toBeNull();
    expect(at!).toBeGreaterThanOrEqual(STEADY_SPAN_MS);
    expect(at!).toBeLessThanOrEqual(STEADY_SPAN_MS + 40);
  });

  test.each([
    ['standing still (suspended)', blocks(1024, 44100, 2000, () => 0.5)],
    ['at half speed', blocks(1024, 44100, 2000, (ms) => ms / 2000)],
  ])('%s: never steady', (_, readings) => {
    expect(firstSteady(readings)).toBeNull();
  });

  test('a busy start in the app: steady only a span after the clock caught up', () => {
    const at = firstSteady(BUSY_START);
    expect(at).not.toBeNull();
    expect(at!).toBeGreaterThanOrEqual(251 + STEADY_SPAN_MS);
    expect(at!).toBeLessThanOrEqual(560);
  });

  test('a jump of 80 ms after a steady second: unsteady until a span after it', () => {
    const readings = blocks(1024, 44100, 2000, (ms) => ms / 1000 + (ms >= 1000 ? 0.08 : 0));
    const watch = new SteadyWatch();
    const said = readings.map(([ms, audio]) => [ms, watch.note(audio, ms)] as const);
    const unsteady = said.filter(([ms, steady]) => ms >= STEADY_SPAN_MS + 40 && !steady);
    expect(unsteady.length).toBeGreaterThan(0);
    for (const [ms] of unsteady) {
      expect(ms).toBeGreaterThanOrEqual(1000);
      expect(ms).toBeLessThan(1000 + STEADY_SPAN_MS + 40);
    }
  });
});
