import { describe, expect, test } from 'vitest';
import { TONE_COUNT, lengthFromToneIndex } from '../scales';
import { ToneLengths, noteLabelPosition } from './tone-arcs';

describe('note label', () => {
  test('sits on the arc at 0.36π, down and to the right of the pivot', () => {
    const at = { x: 0, y: 0 };
    expect(noteLabelPosition(320, -21.6, 200, 1280, at)).toBe(true);
    expect(Math.hypot(at.x - 320, at.y + 21.6)).toBeCloseTo(200, 9);
    expect(Math.atan2(at.y + 21.6, at.x - 320)).toBeCloseTo(0.36 * Math.PI, 9);
  });

  // With the pivot 21.6 px above the stage and a 1280 px stage.
  const sin = Math.sin(0.36 * Math.PI);
  const cos = Math.cos(0.36 * Math.PI);
  test.each([
    ['shown well inside the stage', 640, 200, true],
    ['left out when it would lie above y = 12', 640, (12 + 21.6) / sin - 0.01, false],
    ['shown exactly at y = 12', 640, (12 + 21.6) / sin, true],
    ['left out right of width − 30', 1250 - cos * 100 + 0.01, 100, false],
    ['shown exactly at width − 30', 1250 - cos * 100, 100, true],
  ])('%s', (_name, pivotX, length, shown) => {
    expect(noteLabelPosition(pivotX, -21.6, length, 1280, { x: 0, y: 0 })).toBe(shown);
  });
});

test('tone lengths follow the layout they are asked for', () => {
  const lengths = new ToneLengths();
  for (const [min, max] of [
    [144, 540],
    [144, 540],
    [80, 300],
  ] as const) {
    const got = lengths.of(min, max);
    for (let i = 0; i < TONE_COUNT; i++) expect(got[i]).toBe(lengthFromToneIndex(i, min, max));
  }
});
