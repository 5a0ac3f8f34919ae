import { describe, expect, test } from 'vitest';
import { area, deviceRect, mergeRects, type DeviceRect } from './region';

const rect = (x0: number, y0: number, x1: number, y1: number): DeviceRect => ({ x0, y0, x1, y1 });

// Every pixel of the inputs is covered by the merged rectangles.
function coversAll(inputs: DeviceRect[], merged: DeviceRect[]): boolean {
  return inputs.every((r) =>
    Array.from({ length: r.y1 - r.y0 }, (_, dy) => r.y0 + dy).every((y) =>
      Array.from({ length: r.x1 - r.x0 }, (_, dx) => r.x0 + dx).every((x) =>
        merged.some((m) => x >= m.x0 && x < m.x1 && y >= m.y0 && y < m.y1),
      ),
    ),
  );
}

function unionArea(rects: DeviceRect[]): number {
  const pixels = new Set<number>();
  for (const r of rects) {
    for (let y = r.y0; y < r.y1; y++) for (let x = r.x0; x < r.x1; x++) pixels.add(y * 100000 + x);
  }
  return pixels.size;
}

describe('device rectangles', () => {
  test.each([
    // box in stage pixels, scale: whole device pixels grown by 2, cut to 100 x 80
    [[10.2, 5.7, 20.1, 9.3], 1, rect(8, 3, 23, 12)],
    [[10.2, 5.7, 20.1, 9.3], 2, rect(18, 9, 43, 21)],
    [[-5, -5, 3, 3], 1, rect(0, 0, 5, 5)],
    [[95, 70, 140, 90], 1, rect(93, 68, 100, 80)],
  ] as const)('box %j at scale %d covers %j', (box, scale, expected) => {
    expect(deviceRect(box[0], box[1], box[2], box[3], scale, 2, 100, 80)).toEqual(expected);
  });

  test.each([
    ['wholly off the canvas', [120, 10, 130, 20]],
    ['empty', [10, 10, 5, 20]],
    ['not a number', [NaN, 10, 20, 20]],
  ] as const)('a box %s covers nothing', (_, box) => {
    expect(deviceRect(box[0], box[1], box[2], box[3], 1, 2, 100, 80)).toBeNull();
  });
});

describe('merging', () => {
  test('overlapping and touching rectangles join; distant ones stay apart', () => {
    const inputs = [
      rect(0, 0, 100, 100),
      rect(50, 50, 150, 150), // overlaps the first
      rect(100, 0, 200, 100), // reaches out of the union's side
      rect(1000, 1000, 1100, 1100), // far away
    ];
    const merged = mergeRects(inputs);
    expect(merged).toHaveLength(2);
    expect(coversAll(inputs, merged)).toBe(true);
    expect(merged).toContainEqual(rect(1000, 1000, 1100, 1100));
  });

  test('a swinging ball moved a little: its old and new pieces join without covering much more', () => {
    const inputs: DeviceRect[] = [];
    for (let k = 0; k < 8; k++) {
      inputs.push(rect(300 + 6 * k, 40 * k, 330 + 6 * k, 40 * k + 44));
      inputs.push(rect(303 + 6 * k, 40 * k, 333 + 6 * k, 40 * k + 44));
    }
    const merged = mergeRects(inputs);
    expect(coversAll(inputs, merged)).toBe(true);
    expect(merged.length).toBeLessThan(inputs.length / 2);
    // Not much more than the pixels that changed: a few joins' worth.
    expect(merged.reduce((sum, r) => sum + area(r), 0)).toBeLessThan(2.5 * unionArea(inputs));
  });

  test('leaves its input as it was', () => {
    const inputs = [rect(0, 0, 10, 10), rect(5, 5, 15, 15)];
    const copy = inputs.map((r) => ({ ...r }));
    mergeRects(inputs);
    expect(inputs).toEqual(copy);
  });
});
