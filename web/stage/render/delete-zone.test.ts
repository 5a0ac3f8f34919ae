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
    // stage width, zone width
    [300, 180],
    [399, 239.4],
    [400, 240],
    [1280, 240],
  ])('on a %d px wide stage it is %d px wide and centred', (width, zoneWidth) => {
    const zone = deleteZoneRect(layoutOf(width, 720));
    expect(zone.width).toBeCloseTo(zoneWidth, 9);
    expect(zone.x).toBeCloseTo((width - zoneWidth) / 2, 9);
  });

  test.each([
    // stage height, delete margin, top, height
    [720, 100.8, 720 - 64 - 100.8 + 6, 100.8 - 12],
    [400, 56, 400 - 64 - 56 + 6, 44],
  ])(
    'on a %d px high stage its box follows the delete margin',
    (height, margin, top, boxHeight) => {
      const layout = layoutOf(640, height);
      expect(layout.deleteMargin).toBeCloseTo(margin, 9);
      const zone = deleteZoneRect(layout, { x: -1, y: -1, width: -1, height: -1 });
      expect(zone.y).toBeCloseTo(top, 9);
      expect(zone.height).toBeCloseTo(boxHeight, 9);
    },
  );
});
