// Where a ball's drawing reaches: its thread, shadow, body with its ring or
// glow, and bubble, as rectangles of device pixels. A frame repaints the
// rectangles of the balls that changed, as they were and as they are.
import type { Point, RenderBall, StageLayout } from '../types';
import {
  focusReach,
  redLevel,
  GLOW_OUTER,
  PULSE_THRESHOLD,
  RED_THRESHOLD,
  ringRadius,
  RING_WIDTH,
} from './ball';
import { BUBBLE_HEIGHT, BUBBLE_WIDTH, bubbleBox } from './bubble';
import { deviceRect, type DeviceRect } from './region';
import { SHADOW_DROP, SHADOW_HALF_HEIGHT, SHADOW_HALF_WIDTH } from './shadow';
import { threadControl, THREAD_WIDTH, PIVOT_DOT_RADIUS } from './thread';
import { FRAYED_END_RADIUS, TORN_POINT_COUNT, type TornThread } from './torn-thread';

// Device pixels around every box for anti-aliasing.
const PAD = 2;
// A thread is cut into pieces about this long (stage pixels), so that its
// boxes hug a slanting line rather than cover the stage beside it.
const THREAD_PIECE = 48;
const MAX_PIECES = 16;

export interface ExtentCanvas {
  scale: number;
  width: number; // device pixels
  height: number;
}

function push(
  out: DeviceRect[],
  c: ExtentCanvas,
  minX: number,
  minY: number,
  maxX: number,
  maxY: number,
): void {
  const r = deviceRect(minX, minY, maxX, maxY, c.scale, PAD, c.width, c.height);
  if (r) out.push(r);
}

const control: Point = { x: 0, y: 0 };

/**
 * The boxes of a whole thread: its quadratic curve from the pivot to the
 * ball in pieces, each boxed by the control points of its part of the
 * curve, which hold it.
 */
export function threadExtent(ball: RenderBall, c: ExtentCanvas, out: DeviceRect[]): void {
  const { pivotX: x0, pivotY: y0, x: x2, y: y2 } = ball;
  const { x: x1, y: y1 } = threadControl(x0, y0, x2, y2, control);
  const half = THREAD_WIDTH / 2;
  const dot = PIVOT_DOT_RADIUS;
  push(out, c, x0 - dot, y0 - dot, x0 + dot, y0 + dot);
  const pieces = Math.min(
    MAX_PIECES,
    Math.max(1, Math.ceil(Math.hypot(x2 - x0, y2 - y0) / THREAD_PIECE)),
  );
  for (let i = 0; i < pieces; i++) {
    const a = i / pieces;
    const b = (i + 1) / pieces;
    // The part of the curve over [a, b] has the control points Q(a), its
    // own control point (the blossom at a, b) and Q(b).
    const px = blossom(x0, x1, x2, a, a);
    const py = blossom(y0, y1, y2, a, a);
    const cx = blossom(x0, x1, x2, a, b);
    const cy = blossom(y0, y1, y2, a, b);
    const qx = blossom(x0, x1, x2, b, b);
    const qy = blossom(y0, y1, y2, b, b);
    push(
      out,
      c,
      Math.min(px, cx, qx) - half,
      Math.min(py, cy, qy) - half,
      Math.max(px, cx, qx) + half,
      Math.max(py, cy, qy) + half,
    );
  }
}

function blossom(p0: number, p1: number, p2: number, a: number, b: number): number {
  return (1 - a) * (1 - b) * p0 + ((1 - a) * b + a * (1 - b)) * p1 + a * b * p2;
}

/** The box of a torn thread of the given shape. */
export function tornExtent(shape: TornThread, c: ExtentCanvas, out: DeviceRect[]): void {
  const p = shape.points;
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (let i = 0; i < TORN_POINT_COUNT; i++) {
    minX = Math.min(minX, p[2 * i]!);
    maxX = Math.max(maxX, p[2 * i]!);
    minY = Math.min(minY, p[2 * i + 1]!);
    maxY = Math.max(maxY, p[2 * i + 1]!);
  }
  const r = Math.max(FRAYED_END_RADIUS, PIVOT_DOT_RADIUS, THREAD_WIDTH);
  push(out, c, minX - r, minY - r, maxX + r, maxY + r);
}

/** The box of a ball's shadow. */
export function shadowExtent(ball: RenderBall, c: ExtentCanvas, out: DeviceRect[]): void {
  const { x, radius: r } = ball;
  const y = ball.y + SHADOW_DROP * r;
  const hw = SHADOW_HALF_WIDTH * r;
  const hh = SHADOW_HALF_HEIGHT * r;
  push(out, c, x - hw, y - hh, x + hw, y + hh);
}

/** How far from its centre a ball's body, pulse ring, glow and focus ring reach. */
export function bodyReach(ball: RenderBall): number {
  let reach = ball.focused ? focusReach(ball.radius) : ball.radius;
  if (ball.pulse > PULSE_THRESHOLD) reach = Math.max(reach, ringRadius(ball) + RING_WIDTH / 2);
  if (redLevel(ball.tear, ball.deleting) > RED_THRESHOLD) {
    reach = Math.max(reach, GLOW_OUTER * ball.radius);
  }
  return reach;
}

/** The box of a ball's body with its ring, glow and contact shading. */
export function bodyExtent(ball: RenderBall, c: ExtentCanvas, out: DeviceRect[]): void {
  const reach = bodyReach(ball);
  push(out, c, ball.x - reach, ball.y - reach, ball.x + reach, ball.y + reach);
}

const corner: Point = { x: 0, y: 0 };

/** The box of a ball's tempo bubble, where it has one. */
export function bubbleExtent(
  ball: RenderBall,
  layout: StageLayout,
  c: ExtentCanvas,
  out: DeviceRect[],
): void {
  if (!ball.notation) return;
  const { x, y } = bubbleBox(ball.x, ball.y, ball.radius, layout.width, layout.height, corner);
  // The corner is placed on a whole device pixel (see bubbleCorner).
  const left = bubbleCorner(x, c.scale) / c.scale;
  const top = bubbleCorner(y, c.scale) / c.scale;
  push(out, c, left - 1, top - 1, left + BUBBLE_WIDTH + 1, top + BUBBLE_HEIGHT + 1);
}

/**
 * The device pixel a bubble's corner goes on: its text is drawn once into
 * a sprite and stays sharp only when copied to a whole pixel.
 */
export function bubbleCorner(stage: number, scale: number): number {
  return Math.round(stage * scale);
}
