import { describe, expect, test } from 'vitest';
import { runCalibration, type CalibrationParts } from './calibration-run';
import type { Strike } from './strike-match';

// A room on a fake audio clock: each click comes back `trip` later at
// `level` (or never, with headphones), while a scene may sound its own
// clicks every `period` s, heard back after the same trip and as loud.
// Its device has just woken: until settled, its clock stands still and a
// click sent is lost in the catching up.
function room(trip: number | null, period: number | null, growth = 0) {
  let clock = 0;
  let steady = false;
  const sent: number[] = [];
  const lost: number[] = [];
  const parts: CalibrationParts = {
    now: () => clock,
    wake: async () => {},
    settle: async () => {
      steady = true;
    },
    click: (time) => (steady ? sent : lost).push(time),
    wait: async (ms) => {
      if (steady) clock += ms / 1000;
    },
    hostRoundTrip: () => 0.0423,
  };
  const heard = (): Strike[] => {
    if (trip === null) return [];
    // A way back still filling grows by `growth` a second for its first 3 s.
    const late = (time: number): number => trip + growth * Math.min(time, 3);
    const strikes = sent.map((time) => ({ time: time + late(time), level: 0.05 }));
    if (period !== null) {
      for (let t = 0.013; t < clock; t += period) strikes.push({ time: t + trip, level: 0.05 });
    }
    return strikes.filter((s) => s.time <= clock).sort((a, b) => a.time - b.time);
  };
  return { parts, heard, sent, lost };
}

describe('the round trip measured from the clicks heard back', () => {
  test('found whatever steady tempo the scene sounds meanwhile, its clicks as loud as ours', async () => {
    // Every beat interval from a fast subdivision (20 ms) to 40 BPM, by
    // half a millisecond: none may pass its own clicks off as the return.
    const wrong: number[] = [];
    for (let period = 0.02; period <= 1.5; period += 0.0005) {
      const { parts, heard } = room(0.087, period);
      const result = await runCalibration(parts, heard);
      // 1 ms: well under a deviation a player would feel.
      if (result.kind !== 'measured' || Math.abs(result.roundTrip - 0.087) > 0.001) {
        wrong.push(Math.round(period * 10000) / 10);
      }
    }
    expect(wrong).toEqual([]);
  });

  test('a round trip longer than the gap between clicks is found too', async () => {
    const { parts, heard } = room(0.41, null);
    const result = await runCalibration(parts, heard);
    expect(result.kind).toBe('measured');
    expect(result.roundTrip).toBeCloseTo(0.41, 3);
  });

  test('no click is sent before the woken device runs steadily: all eight come back', async () => {
    const { parts, heard, sent, lost } = room(0.12, null);
    await runCalibration(parts, heard);
    expect(lost).toEqual([]);
    expect(sent).toHaveLength(8);
  });

  test('a way back still filling after the device woke (8 ms more a second) is measured again once it holds', async () => {
    const { parts, heard, sent } = room(0.12, null, 0.008);
    const result = await runCalibration(parts, heard);
    expect(result.kind).toBe('measured');
    // 1 ms: well under a deviation a player would feel.
    expect(Math.abs(result.roundTrip - (0.12 + 0.008 * 3))).toBeLessThan(0.001);
    expect(sent.length).toBeGreaterThan(8);
  });

  test('with headphones nothing comes back: the host’s output + input latency, said as such, after one round', async () => {
    const { parts, heard, sent } = room(null, null);
    expect(await runCalibration(parts, heard)).toEqual({
      kind: 'host',
      roundTrip: 0.0423,
      engineHold: null,
    });
    expect(sent).toHaveLength(8);
  });

  test('what the web engine holds beyond the host’s figures is found with the clicks, and added when nothing comes back', async () => {
    // With speakers: back after 87 ms, of which the host knows 42.3.
    const speakers = room(0.087, null);
    const measured = await runCalibration(speakers.parts, speakers.heard);
    expect(measured.kind).toBe('measured');
    expect(measured.engineHold).toBeCloseTo(0.087 - 0.0423, 3);
    // Then headphones, on a device whose host figures are its own.
    const headphones = room(null, null);
    headphones.parts.hostRoundTrip = () => 0.0301;
    const fallback = await runCalibration(headphones.parts, headphones.heard, measured.engineHold);
    expect(fallback.kind).toBe('host');
    expect(fallback.roundTrip).toBeCloseTo(0.0301 + 0.087 - 0.0423, 3);
    // A round trip shorter than the host says holds nothing back.
    const short = room(0.03, null);
    expect((await runCalibration(short.parts, short.heard)).engineHold).toBe(0);
  });
});
