import { describe, expect, test } from 'vitest';
import {
  TORN_POINT_COUNT,
  createTornThread,
  tornThreadShape,
  type TornThreadBall,
} from './torn-thread';

const held = (more: Partial<TornThreadBall> = {}): TornThreadBall => ({
  pivotX: 300,
  pivotY: -12,
  thread: 200,
  tear: 0.5,
  seq: 1,
  vx: 0,
  vy: 0,
  ...more,
});

const shape = (ball: TornThreadBall, t = 0) => tornThreadShape(ball, t, createTornThread());
const end = (points: Float64Array) => ({ x: points[14]!, y: points[15]! });

// The noise as the thread's look is defined: 2 frac(sin(0.731 n + 78.233 k) 43758.5453) − 1.
function noise(n: number, k: number): number {
  const v = Math.sin(0.731 * n + 78.233 * k) * 43758.5453;
  return 2 * (v - Math.floor(v)) - 1;
}

describe('torn thread', () => {
  test('starts at the pivot and has eight points', () => {
    const { points } = shape(held({ pivotX: 123, pivotY: -7 }), 3.2);
    expect(points).toHaveLength(2 * TORN_POINT_COUNT);
    expect([points[0], points[1]]).toEqual([123, -7]);
  });

  test('is the same for the same ball and time, and differs between balls', () => {
    const a = shape(held({ seq: 5 }), 1.5).points;
    expect(shape(held({ seq: 5 }), 1.5).points).toEqual(a);
    expect(shape(held({ seq: 6 }), 1.5).points).not.toEqual(a);
  });

  test('sways over time around a fixed pivot', () => {
    const a = shape(held(), 0.2).points;
    const b = shape(held(), 0.4).points;
    expect([b[0], b[1]]).toEqual([a[0], a[1]]);
    expect(end(b).x).not.toBeCloseTo(end(a).x, 3);
  });

  test.each([
    // tear, share of the thread before the ball's own factor 0.94..1
    [0, 1],
    [0.5, 0.725],
    [1, 0.45],
  ])('at tear %d it hangs %d of the thread times a factor fixed per ball', (tear, share) => {
    const factors: number[] = [];
    for (let seq = 1; seq <= 200; seq++) {
      const { length } = shape(held({ seq, tear }), seq / 7);
      // The factor does not move with time or speed.
      if (shape(held({ seq, tear, vx: 800 }), seq).length !== length) factors.push(NaN);
      factors.push(length / (200 * share));
    }
    expect(Math.min(...factors)).toBeGreaterThanOrEqual(0.94);
    expect(Math.max(...factors)).toBeLessThanOrEqual(1);
    // It differs from ball to ball.
    expect(Math.max(...factors) - Math.min(...factors)).toBeGreaterThan(0.05);
  });

  test('its frayed end hangs 0.88..0.98 of its length below the pivot', () => {
    const drops: number[] = [];
    for (let seq = 1; seq <= 100; seq++) {
      const { points, length } = shape(held({ seq }), seq * 0.37);
      drops.push((end(points).y - -12) / length);
    }
    expect(Math.min(...drops)).toBeGreaterThanOrEqual(0.88);
    expect(Math.max(...drops)).toBeLessThanOrEqual(0.98);
  });

  test.each([
    // seq, time, tear, vx, vy
    [1, 0, 0.5, 0, 0],
    [7, 2.25, 0.3, 300, -400],
    [42, 11.8, 1, 2000, 0],
  ])(
    'ball %d at %d s: the frayed end is the loose end with its jitter and wiggle',
    (seq, t, tear, vx, vy) => {
      const ball = held({ seq, tear, vx, vy });
      const { points, length: l } = shape(ball, t);
      const n = seq * 977 + 13;
      const v = Math.min(Math.hypot(vx, vy), 900);
      const sway =
        Math.sin(2.6 * t + 0.11 * n) * (5 + 0.02 * v) +
        Math.sin(6.9 * t + 0.23 * n) * (2.5 + 0.012 * v);
      const looseX = 300 + sway * (0.45 + 0.55 * tear) + noise(n, 1) * l * 0.14;
      const looseY = -12 + l * (0.93 + 0.05 * noise(n, 3));
      const jitter = noise(n, 9) * l * 0.06;
      const wiggle = Math.sin(5.3 * t + 0.37 * n + 2.4 * 7) * l * 0.02 * (0.5 + v / 900);
      expect(l).toBeCloseTo(200 * (1 - 0.55 * tear) * (0.94 + 0.06 * (0.5 * noise(n, 2) + 0.5)), 9);
      expect(end(points).x).toBeCloseTo(looseX + jitter + wiggle, 6);
      expect(end(points).y).toBeCloseTo(looseY, 6);
    },
  );

  test('sways further when the ball moves fast', () => {
    const reach = (vx: number) => {
      let widest = 0;
      for (let t = 0; t < 5; t += 0.01) {
        widest = Math.max(widest, Math.abs(end(shape(held({ vx }), t).points).x - 300));
      }
      return widest;
    };
    expect(reach(900)).toBeGreaterThan(reach(0) + 10);
    // Speed counts only up to 900 px/s.
    expect(reach(5000)).toBeCloseTo(reach(900), 9);
  });
});
