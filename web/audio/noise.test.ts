import { expect, test } from 'vitest';
import { fillStrikeNoise, noiseFrames } from './noise';

test.each([
  [48000, 480],
  [44100, 441],
  [22050, 221],
])('10 ms of noise at %i Hz is %i frames', (rate, frames) => {
  expect(noiseFrames(rate)).toBe(frames);
});

test('the burst fades out along a cubic curve', () => {
  const n = 400;
  const loudest = new Float32Array(n);
  fillStrikeNoise(loudest, () => 1);
  const quietest = new Float32Array(n);
  fillStrikeNoise(quietest, () => 0);
  for (const i of [0, 100, 200, 399]) {
    const fade = (1 - i / n) ** 3;
    expect(loudest[i]).toBeCloseTo(fade, 6);
    expect(quietest[i]).toBeCloseTo(-fade, 6);
  }
});

test('noise values spread over -1..1 under the fade', () => {
  let seed = 7;
  const random = () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;
  const data = new Float32Array(480);
  fillStrikeNoise(data, random);
  const start = Array.from(data.slice(0, 48));
  expect(Math.min(...start)).toBeLessThan(-0.5);
  expect(Math.max(...start)).toBeGreaterThan(0.5);
  data.forEach((x, i) => expect(Math.abs(x)).toBeLessThanOrEqual((1 - i / 480) ** 3 + 1e-7));
});
