// The thread from the pivot to the ball: a slightly sagging curve, with a
// dot marking the pivot (above the visible stage, as pivots lie just over
// its top edge).
import type { Point, RenderBall } from '../types';
import { STAGE_COLORS } from './palette';
import { circlePath } from './shapes';

export const THREAD_WIDTH = 1.5;
export const PIVOT_DOT_RADIUS = 3;
// The control point leans a little past the midpoint toward the ball's side
// and hangs a little lower, so the thread reads as a thread, not a rod.
const LEAN = 0.06;
const SAG = 2.2;

/** The control point of the thread's curve from the pivot to the ball at (x, y). */
export function threadControl(
  pivotX: number,
  pivotY: number,
  x: number,
  y: number,
  out: Point,
): Point {
  out.x = (pivotX + x) / 2 + (x - pivotX) * LEAN;
  out.y = (pivotY + y) / 2 + SAG;
  return out;
}

export function drawPivotDot(ctx: CanvasRenderingContext2D, x: number, y: number): void {
  circlePath(ctx, x, y, PIVOT_DOT_RADIUS);
  ctx.fillStyle = STAGE_COLORS.pivotDot;
  ctx.fill();
}

const control: Point = { x: 0, y: 0 };

export function drawThread(ctx: CanvasRenderingContext2D, ball: RenderBall): void {
  const { pivotX, pivotY, x, y } = ball;
  drawPivotDot(ctx, pivotX, pivotY);
  ctx.beginPath();
  ctx.moveTo(pivotX, pivotY);
  const c = threadControl(pivotX, pivotY, x, y, control);
  ctx.quadraticCurveTo(c.x, c.y, x, y);
  ctx.strokeStyle = STAGE_COLORS.thread;
  ctx.lineWidth = THREAD_WIDTH;
  ctx.stroke();
}
