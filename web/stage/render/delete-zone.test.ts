import { describe, expect, test } from 'vitest';
import type { StageLayout } from '../types';
import { deleteZoneRect } from './delete-zone';

// Only width, height and deleteMargin matter to the zone.
function layoutOf(width: number, height: number): StageLayout {
  return {
    width,
    height,
    pivotY: -0.03 * height,
    initialLength: 0.22 * height,
    minLength: Math.max(80, 0.06 * height),
    maxLength: 0.75 * height,
    deleteMargin: 0.14 * height,
    ballRadius: 20,
    stopDistance: 0.16 * height,
  };
}

describe('delete zone', () => {
  test.each([
    // stage width and height, delete margin, top of the zone
    [1280, 720, 100.8, 720 - 64 - 0.98 * 100.8],
    [300, 720, 100.8, 720 - 64 - 0.98 * 100.8],
    [640, 400, 56, 400 - 64 - 0.98 * 56],
  ])(
    'on a %d × %d stage it spans the whole width, from its top to the bottom edge',
    (width, height, margin, top) => {
      const layout = layoutOf(width, height);
      expect(layout.deleteMargin).toBeCloseTo(margin, 9);
      const zone = deleteZoneRect(layout, { x: -1, y: -1, width: -1, height: -1 });
      expect(zone.x).toBe(0);
      expect(zone.width).toBe(width);
      expect(zone.y).toBeCloseTo(top, 9);
      expect(zone.y + zone.height).toBeCloseTo(height, 9);
    },
  );
});
