import { describe, expect, test } from 'vitest';
import { TONE_COUNT, lengthFromToneIndex } from '../scales';
import {
  LABEL_ANGLE,
  ToneLengths,
  noteLabelPosition,
  placeNoteLabel,
  type Disc,
} from './tone-arcs';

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

describe('note label clear of the balls at rest', () => {
  const PIVOT = { x: 1024, y: -21.6 };
  const R = 36;
  // The label box of a two-glyph note (13 × 12 px) against a disc.
  const gap = (at: { x: number; y: number }, d: Disc) =>
    Math.hypot(Math.max(Math.abs(d.x - at.x) - 7, 0), Math.max(Math.abs(d.y - at.y) - 6, 0)) -
    d.radius;
  const own = (length: number): Disc => ({ x: PIVOT.x, y: PIVOT.y + length, radius: R });
  // A disc on an arc of `length`, `angle` π below the pivot's level.
  const at = (length: number, angle: number): Disc => ({
    x: PIVOT.x + Math.cos(angle * Math.PI) * length,
    y: PIVOT.y + Math.sin(angle * Math.PI) * length,
    radius: R,
  });
  test.each([
    // A long thread hangs its ball well below its label.
    ['a long thread: the usual place', 500, [own(500)], true],
    // A ball at rest at its swing's end, out to the right, on a short
    // thread whose arc is its own: across the usual place.
    [
      'a short thread, its ball at its swing’s end: moved along its arc',
      280,
      [at(280, 0.4)],
      false,
    ],
    // Another ball resting on the label's usual place.
    [
      "another ball's: moved along the arc",
      500,
      [
        own(500),
        {
          x: PIVOT.x + Math.cos(LABEL_ANGLE) * 500,
          y: PIVOT.y + Math.sin(LABEL_ANGLE) * 500,
          radius: R,
        },
      ],
      false,
    ],
  ] as const)('%s', (_name, length, discs, usual) => {
    const label = { x: 0, y: 0 };
    expect(placeNoteLabel(PIVOT.x, PIVOT.y, length, 1280, 'C6', discs, label)).toBe(true);
    expect(Math.hypot(label.x - PIVOT.x, label.y - PIVOT.y)).toBeCloseTo(length, 9);
    const angle = Math.atan2(label.y - PIVOT.y, label.x - PIVOT.x);
    expect(Math.abs(angle - LABEL_ANGLE) < 1e-9).toBe(usual);
    for (const d of discs) expect(gap(label, d)).toBeGreaterThanOrEqual(3);
  });

  test('where no place on the arc is clear, the usual one', () => {
    const at = { x: 0, y: 0 };
    const everywhere = [{ x: PIVOT.x, y: PIVOT.y, radius: 1000 }];
    expect(placeNoteLabel(PIVOT.x, PIVOT.y, 280, 1280, 'C6', everywhere, at)).toBe(true);
    expect(Math.atan2(at.y - PIVOT.y, at.x - PIVOT.x)).toBeCloseTo(LABEL_ANGLE, 9);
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
