import { describe, expect, test } from 'vitest';
import { BUBBLE_HEIGHT, BUBBLE_WIDTH, bubbleBox } from './bubble';

const R = 20;

describe('tempo bubble placement', () => {
  test.each([
    // name, ball x, ball y, stage width, stage height, left, top
    ['opens right of the ball, centred on it', 200, 200, 640, 400, 200 + R + 14, 200 - 36],
    ['still right when its edge lands exactly 8 px inside', 430, 200, 640, 400, 430 + R + 14, 164],
    ['opens left once the right side has no room', 431, 200, 640, 400, 431 - R - 14 - 168, 164],
    ['opens left at the right edge', 620, 200, 640, 400, 620 - R - 14 - 168, 164],
    ['held 8 px below the top', 300, 20, 640, 400, 334, 8],
    ['held 8 px above the bottom', 300, 390, 640, 400, 334, 400 - 72 - 8],
    ['on a narrow stage the left side is clamped 8 px inside', 150, 200, 300, 400, 8, 164],
    [
      'on a stage narrower than the bubble its left edge stays 8 px inside',
      60,
      200,
      150,
      400,
      8,
      164,
    ],
    ['on a stage shorter than the bubble its top edge stays 8 px inside', 300, 30, 640, 60, 334, 8],
  ])('%s', (_name, x, y, width, height, left, top) => {
    expect(bubbleBox(x, y, R, width, height)).toEqual({ x: left, y: top });
  });

  test('on a wide stage it never covers the ball and always stays inside', () => {
    const width = 640;
    const height = 400;
    const out = { x: 0, y: 0 };
    const faults: string[] = [];
    for (let x = R; x <= width - R; x += 0.5) {
      for (const y of [0, 36, 200, 364, 400]) {
        const box = bubbleBox(x, y, R, width, height, out);
        const clear = box.x >= x + R || box.x + BUBBLE_WIDTH <= x - R;
        const inside =
          box.x >= 8 &&
          box.x + BUBBLE_WIDTH <= width - 8 &&
          box.y >= 8 &&
          box.y + BUBBLE_HEIGHT <= height - 8;
        if (box !== out || !clear || !inside) faults.push(`ball at (${x}, ${y})`);
      }
    }
    expect(faults).toEqual([]);
  });
});
