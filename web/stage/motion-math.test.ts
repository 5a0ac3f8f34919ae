import { describe, expect, test } from 'vitest';
import { beatPulse, frameInterval, returnPosition } from './motion-math';

describe('beat pulse', () => {
  test('rings on each beat, falls off towards mid-beat and counts accents in fours', () => {
    const onBeat = [0, 1, 2, 3, 4, 5, 8].map((k) => beatPulse(k + 1e-9));
    expect(onBeat.map((p) => p.accent)).toEqual([true, false, false, false, true, false, true]);
    expect(onBeat.map((p) => p.beatIndex)).toEqual([0, 1, 2, 3, 4, 5, 8]);
    for (const p of onBeat) expect(p.pulse).toBeCloseTo(1, 6);
    // Halfway between beats the pulse is at its floor exp(-3.5).
    expect(beatPulse(0.5).pulse).toBeCloseTo(Math.exp(-3.5), 10);
    // Symmetric around the beat.
    expect(beatPulse(0.2).pulse).toBeCloseTo(beatPulse(0.8).pulse, 10);
  });

  test('shows nothing before beat 0 (start delay or entry offset)', () => {
    expect(beatPulse(-0.02)).toEqual({ pulse: 0, accent: false, beatIndex: -1 });
  });
});

describe('return glide', () => {
  test('eases out from the release point to the rest position in 0.28 s', () => {
    const from = { x: 100, y: 300 };
    const to = { x: 200, y: 100 };
    expect(returnPosition(from, to, 5, 5)).toEqual(from);
    const half = returnPosition(from, to, 5, 5.14);
    expect(half.x).toBeCloseTo(100 + 100 * 0.875, 10);
    expect(half.y).toBeCloseTo(300 - 200 * 0.875, 10);
    expect(returnPosition(from, to, 5, 5.28)).toEqual(to);
    expect(returnPosition(from, to, 5, 9)).toEqual(to);
  });
});

test.each([
  [1000, 983.3, 0.0167],
  [1000, 999.99, 0.001],
  [5000, 1000, 0.05],
])('frame interval %d after %d is %d s', (now, previous, dt) => {
  expect(frameInterval(now, previous)).toBeCloseTo(dt, 4);
});
