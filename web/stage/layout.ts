// The stage geometry. Every field follows the window except the ball radius,
// which is fixed once at start so that balls keep their size on a resize.
import type { StageLayout } from './types';

export function initialBallRadius(width: number, height: number): number {
  return Math.max(20, 0.05 * Math.min(width, height));
}

// On a stage shorter than 16/3 ball radii the shortest thread the ball's size
// asks for would exceed the longest the height allows. The core and the tone
// scale need ordered bounds, so the shortest is then limited to the longest:
// every thread has that one length and sounds the top tone.
export function makeLayout(width: number, height: number, ballRadius: number): StageLayout {
  const maxLength = 0.75 * height;
  return {
    width,
    height,
    pivotY: -0.03 * height,
    initialLength: 0.22 * height,
    minLength: Math.min(Math.max(4 * ballRadius, 0.06 * height), maxLength),
    maxLength,
    deleteMargin: 0.14 * height,
    ballRadius,
    stopDistance: 0.16 * height,
  };
}

export function clampLength(layout: StageLayout, length: number): number {
  return Math.min(Math.max(length, layout.minLength), layout.maxLength);
}
