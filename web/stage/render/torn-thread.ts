// The torn thread: while a held ball is pulled toward the delete zone the
// thread lets go of it. It no longer reaches the ball; shortened by up to
// 55 % it dangles from the pivot and sways, more when the ball moves fast.
// Every ball tears in its own way: a noise fixed per ball (from its seq)
// shapes its kinks, length and loose end, the same in every frame.
import type { RenderBall } from '../types';
import { STAGE_COLORS } from './palette';
import { circlePath } from './shapes';
import { THREAD_WIDTH, drawPivotDot } from './thread';

/** The pivot and seven points down to the loose end. */
export const TORN_POINT_COUNT = 8;
const INNER_STEPS = TORN_POINT_COUNT - 1;
export const FRAYED_END_RADIUS = 1.8;
const MAX_SPEED = 900; // px/s; faster moves sway no more

export type TornThreadBall = Pick<
  RenderBall,
  'pivotX' | 'pivotY' | 'thread' | 'tear' | 'seq' | 'vx' | 'vy'
>;

export interface TornThread {
  /** Hanging length l. */
  length: number;
  /** x0, y0, x1, y1, … x7, y7: point 0 is the pivot, point 7 the frayed end. */
  readonly points: Float64Array;
}

export function createTornThread(): TornThread {
  return { length: 0, points: new Float64Array(2 * TORN_POINT_COUNT) };
}

/** Fixed noise in −1..1 for a ball's seed n and an index k. */
export function tornNoise(n: number, k: number): number {
  const v = Math.sin(0.731 * n + 78.233 * k) * 43758.5453;
  return 2 * (v - Math.floor(v)) - 1;
}

/** Seed of a ball's noise. */
export function tornSeed(seq: number): number {
  return seq * 977 + 13;
}

/** The shape of a ball's torn thread at animation time t, written into `out`. */
export function tornThreadShape(ball: TornThreadBall, t: number, out: TornThread): TornThread {
  const { pivotX, pivotY, tear } = ball;
  const n = tornSeed(ball.seq);
  const v = Math.min(Math.sqrt(ball.vx * ball.vx + ball.vy * ball.vy), MAX_SPEED);
  const sway =
    Math.sin(2.6 * t + 0.11 * n) * (5 + 0.02 * v) +
    Math.sin(6.9 * t + 0.23 * n) * (2.5 + 0.012 * v);
  const l = ball.thread * (1 - 0.55 * tear) * (0.94 + 0.06 * (0.5 * tornNoise(n, 2) + 0.5));
  const endX = pivotX + sway * (0.45 + 0.55 * tear) + tornNoise(n, 1) * l * 0.14;
  const endY = pivotY + l * (0.93 + 0.05 * tornNoise(n, 3));
  const endJitter = tornNoise(n, 9) * l * 0.06;
  const sagDepth = 0.24 * l * (0.4 + 0.6 * tear);
  const wiggleDepth = l * 0.02 * (0.5 + v / MAX_SPEED);
  const p = out.points;
  out.length = l;
  p[0] = pivotX;
  p[1] = pivotY;
  for (let s = 1; s <= INNER_STEPS; s++) {
    const m = s / INNER_STEPS;
    const bow = Math.sin(m * Math.PI);
    const wiggle = Math.sin(5.3 * t + 0.37 * n + 2.4 * s) * wiggleDepth;
    const kink = tornNoise(n, s + 4) * l * 0.11 * bow;
    const jitter = s === INNER_STEPS ? endJitter : 0;
    p[2 * s] = pivotX + (endX - pivotX) * m + kink + wiggle + jitter;
    p[2 * s + 1] = pivotY + (endY - pivotY) * m ** 1.06 + sagDepth * bow;
  }
  return out;
}

/** Draws the torn thread of a ball; `scratch` receives its shape. */
export function drawTornThread(
  ctx: CanvasRenderingContext2D,
  ball: TornThreadBall,
  t: number,
  scratch: TornThread,
): void {
  const p = tornThreadShape(ball, t, scratch).points;
  // Through the points' midpoints with each inner point as control point:
  // a smooth curve that bends at the kinks.
  ctx.beginPath();
  ctx.moveTo(p[0]!, p[1]!);
  for (let i = 1; i < INNER_STEPS; i++) {
    const cx = p[2 * i]!;
    const cy = p[2 * i + 1]!;
    ctx.quadraticCurveTo(cx, cy, (cx + p[2 * i + 2]!) / 2, (cy + p[2 * i + 3]!) / 2);
  }
  const endX = p[2 * INNER_STEPS]!;
  const endY = p[2 * INNER_STEPS + 1]!;
  ctx.lineTo(endX, endY);
  ctx.strokeStyle = STAGE_COLORS.thread;
  ctx.lineWidth = THREAD_WIDTH;
  ctx.stroke();
  circlePath(ctx, endX, endY, FRAYED_END_RADIUS);
  ctx.fillStyle = STAGE_COLORS.thread;
  ctx.fill();
  drawPivotDot(ctx, ball.pivotX, ball.pivotY);
}
