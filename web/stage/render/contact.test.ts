import { describe, expect, test } from 'vitest';
import {
  closingSpeed,
  contactShows,
  contactTarget,
  smoothContact,
  updateContact,
  type ContactBall,
} from './contact';

const at = (seq: number, x: number, y: number, more: Partial<ContactBall> = {}): ContactBall => ({
  seq,
  x,
  y,
  radius: 20,
  vx: 0,
  vy: 0,
  ...more,
});

describe('contact target', () => {
  // Reach for two 20 px balls: 20 + 20 + 0.6 × 20 = 52.
  test.each([
    ['touching, the other straight above', at(1, 0, 0), at(2, 0, -40), 1 - 40 / 52],
    ['half inside reach, above', at(1, 0, 0), at(2, 0, -26), 0.5],
    ['level: counts as 0.15 above', at(1, 0, 0), at(2, 40, 0), 0.15 * (1 - 40 / 52)],
    ['a little below (0.1 radius)', at(1, 0, 0), at(2, 40, 2), 0.05 * (1 - Math.hypot(40, 2) / 52)],
    ['below by 0.15 radius or more', at(1, 0, 0), at(2, 30, 3), 0],
    ['just out of reach', at(1, 0, 0), at(2, 0, -52), 0],
    ['reach grows with the larger radius', at(1, 0, 0), at(2, 0, -60, { radius: 30 }), 1 - 60 / 68],
  ])('%s', (_name, n, o, h) => {
    expect(contactTarget(n, o)).toBeCloseTo(h, 12);
  });
});

describe('closing speed', () => {
  test.each([
    ['the upper ball falling onto the lower', at(1, 0, 0), at(2, 0, -40, { vy: 150 }), 150],
    ['the lower rising at an angle', at(1, 0, 0, { vx: 30, vy: -40 }), at(2, 30, -40), 50],
    ['parting', at(1, 0, 0), at(2, 0, -40, { vy: -150 }), 0],
    ['sliding past', at(1, 0, 0), at(2, 0, -40, { vx: 300 }), 0],
    ['on the same centre', at(1, 5, 5, { vx: 100 }), at(2, 5, 5), 0],
  ])('%s', (_name, n, o, g) => {
    expect(closingSpeed(n, o)).toBeCloseTo(g, 9);
  });
});

describe('contact smoothing', () => {
  test('rises faster the faster the balls close in', () => {
    const dt = 1 / 60;
    expect(smoothContact(0, 0.5, 0, dt)).toBeCloseTo(0.5 * (1 - Math.exp(-3 * dt)), 12);
    expect(smoothContact(0, 0.5, 280, dt)).toBeCloseTo(0.5 * (1 - Math.exp(-5 * dt)), 12);
  });

  test('falls at 1.7 per second, whatever the closing speed', () => {
    let m = 0.8;
    for (let f = 0; f < 60; f++) m = smoothContact(m, 0, 500, 1 / 60);
    expect(m).toBeCloseTo(0.8 * Math.exp(-1.7), 9);
  });

  test('settles on the target', () => {
    let m = 0;
    for (let f = 0; f < 600; f++) m = smoothContact(m, 0.3, 0, 1 / 60);
    expect(m).toBeCloseTo(0.3, 9);
  });
});

describe('contact strengths across frames', () => {
  const dt = 1 / 60;

  test('are kept for the shaded ball under its neighbour, keyed "N:O"', () => {
    const strengths = new Map<string, number>();
    const lower = at(3, 100, 100);
    const upper = at(7, 110, 70, { vy: 100 });
    for (let f = 0; f < 10; f++) {
      updateContact(strengths, lower, upper, dt);
      updateContact(strengths, upper, lower, dt);
    }
    expect([...strengths.keys()]).toEqual(['3:7']);
    expect(strengths.get('3:7')).toBeGreaterThan(0);
  });

  test('are forgotten once faded below 0.004 with no contact left', () => {
    const strengths = new Map<string, number>([['9:9', 0.5]]);
    const lower = at(1, 0, 0);
    for (let f = 0; f < 120; f++) updateContact(strengths, lower, at(2, 0, -30), dt);
    const apart = at(2, 0, -200);
    let last = strengths.get('1:2')!;
    let frames = 0;
    while (strengths.has('1:2')) {
      last = strengths.get('1:2')!;
      expect(updateContact(strengths, lower, apart, dt)).toBeCloseTo(
        last * Math.exp(-1.7 * dt),
        12,
      );
      frames++;
    }
    expect(last).toBeGreaterThanOrEqual(0.004);
    expect(last * Math.exp(-1.7 * dt)).toBeLessThan(0.004);
    expect(frames).toBeGreaterThan(60);
    // Another pair's entry is left alone.
    expect(strengths.get('9:9')).toBe(0.5);
  });

  test('are kept below 0.004 while the balls still touch a little', () => {
    const strengths = new Map<string, number>();
    const lower = at(1, 0, 0);
    const grazing = at(2, 0, -51.9); // target about 0.002
    for (let f = 0; f < 600; f++) updateContact(strengths, lower, grazing, dt);
    expect(strengths.get('1:2')).toBeLessThan(0.004);
    expect(strengths.has('1:2')).toBe(true);
  });

  test.each([
    ['above the threshold', 0.0121, at(2, 0, -30), true],
    ['at the threshold', 0.012, at(2, 0, -30), false],
    ['on the same centre', 0.5, at(2, 0, 0), false],
  ])('shows %s: %s', (_name, m, other, shows) => {
    expect(contactShows(m, at(1, 0, 0), other)).toBe(shows);
  });
});
